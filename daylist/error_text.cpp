#include "daylist/error_text.h"

#include <new>
#include <stdexcept>
#include <string_view>

#include "daylist/text_limits.h"

namespace kalmora {
namespace {

// A whole line of megabytes would take a box a minute to lay out, and nobody
// could read it: the start of the text and "…".
std::string DateErrorText(const TDateError& error) {
  std::string_view shown = Utf8Prefix(error.Text());
  if (shown.size() == error.Text().size()) return error.Message();
  return TDateError::MessageFor(std::string(shown) + "\u2026");
}

std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const TDateError& dateError) {
    return DateErrorText(dateError);
  } catch (const std::bad_alloc&) {
    // The load ends where memory ran out; no file has been touched.
    return "Nedostatek paměti: soubory jsou na dostupnou paměť příliš velké";
  } catch (const std::exception& other) {
    return other.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string ErrorText(const std::exception_ptr& error) { return WithFullStop(MessageOf(error)); }

TErrorPlace PlaceOfError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const TErrorPlace& place) {
    return place;
  } catch (...) {
    return {};
  }
}

}  // namespace kalmora
