// The error box for a date error, from the error leaving a handler until the
// box has been painted and closed, for birthday texts from 10 bytes to 10 MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <exception>
#include <string>

#include "bench/box_closer.h"
#include "daylist/errors.h"
#include "window/error_box.h"

namespace {

using kalmora::bench::TBoxCloser;

void ErrorBox(benchmark::State& state) {
  std::exception_ptr error =
      std::make_exception_ptr(kalmora::TDateError(std::string(state.range(0), 'x')));
  for (auto _ : state)
    kalmora::RunGuarded(kalmora::ShowErrorBox, [&] { std::rethrow_exception(error); });
}
BENCHMARK(ErrorBox)
    ->Arg(10)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalmora");
  application.installEventFilter(new TBoxCloser(&application));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
