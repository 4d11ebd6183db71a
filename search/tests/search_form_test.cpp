// The table's folding against Qt's: every character alone, hard cases, and
// random texts of the characters where folding is hardest.
#include "search/search_form.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "search/qt/qt_search_form.h"
#include "search/search_fold_data.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

using testing::kData;

std::string Utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

TEST(SearchFormTable, EveryCharacterAloneAsQtFoldsIt) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c == 0xD800) c = 0xE000;  // no surrogate is a character of UTF-8
    std::string text = Utf8(c);
    std::string expected = qt::SearchForm(text);
    if (SearchForm(text) != expected) {
      ADD_FAILURE() << "U+" << std::hex << unsigned(c);
      if (HasFailure() && ::testing::Test::HasNonfatalFailure()) break;
    }
  }
}

// ß and İ grow, ligatures and compatibility forms decompose, marks come out
// of order or stay (spacing marks), marks beyond the first plane go, Hangul
// decomposes by rule, a byte order mark counts only where it starts the
// text, and bytes that are no UTF-8 are each U+FFFD.
// The table of two-byte characters says what their records say: a
// starter's text (the character's own where it has no record), a mark
// dropped, or that the records are to be read; every Czech letter is a
// starter there, and no mark that stays is.
TEST(SearchFormTable, TwoByteFormsAsTheRecordsSayThem) {
  std::span<const search_fold::TRecord> records = search_fold::Records();
  std::span<const char32_t> reordered = search_fold::ReorderedMarks();
  for (char32_t c = 0x80; c < 0x800; ++c) {
    const search_fold::TTwoByteForm& form = search_fold::TwoByteForms()[c - 0x80];
    std::vector<search_fold::TRecord> of;
    for (const search_fold::TRecord& record : records)
      if (record.first <= c && c <= record.last) of.push_back(record);
    std::string text(form.text, form.length);
    auto textOf = [](const search_fold::TRecord& record) {
      return std::string(search_fold::Texts().substr(record.offset, record.length));
    };
    bool stays = std::find(reordered.begin(), reordered.end(), c) != reordered.end();
    if (form.kind == search_fold::tkStarter) {
      bool asRecord = of.size() == 1 && of[0].combiningClass == 0 && textOf(of[0]) == text;
      EXPECT_TRUE(of.empty() ? text == Utf8(c) : asRecord) << "U+" << std::hex << unsigned(c);
    } else if (form.kind == search_fold::tkDropped) {
      EXPECT_TRUE(of.size() == 1 && of[0].combiningClass != 0 && of[0].length == 0)
          << "U+" << std::hex << unsigned(c);
    }
    if (stays) {
      EXPECT_EQ(form.kind, search_fold::tkRecords) << "U+" << std::hex << unsigned(c);
    }
  }
  for (char32_t c : std::u32string_view(U"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽäöüÄÖÜĺľŕĹĽŔ"))
    EXPECT_EQ(search_fold::TwoByteForms()[c - 0x80].kind, search_fold::tkStarter)
        << "U+" << std::hex << unsigned(c);
}

TEST(SearchFormTable, HardCasesAsQtFoldsThem) {
  const char* texts[] = {
      "Šárka",
      "STRAßE",
      "İstanbul",
      "ﬁﬃ ﬀ",
      "ǅ ǈ",
      "e\u0301\u0323",
      "e\u0323\u0301",
      "\u1E69\u0307",
      "\u0F73\u0F73",
      "a\u0344",
      "\U0001D400\U0001D401",
      "½ ㎏ ℡",
      "\u1B05\u1B44",
      "a\U0001D16D\U0001D165\u0301",
      "\U0001D15E\U0001D16D",
      "a\U0001D167\u0301\U0001D165",
      "\U0001D165\u0F39\U0001D16D",
      "한국어 각",
      "\u1100\u1161",
      "\xEF\xBB\xBF"
      "Abc",
      "\xEF\xBB\xBF\xEF\xBB\xBF"
      "A",
      "a\xEF\xBB\xBF"
      "b",
      "\xFF",
      "a\xE2\x82",
      "\xE2\x82z",
      "\xED\xA0\x80",
      "\xC0\xAF",
      "\xF4\x90\x80\x80",
      "\xE0\x80\xAF",
      "\xF0\x9F\x98",
      "\x80\x80",
      "\xC3",
      "\xF8\x88\x80\x80\x80",
      "\xEF\xBF\xBF\xEF\xBF\xBE",
      "Ω Å K ﬅ",
      "ΣΑΣ ς",
      "ǰ ẖ",
      "\u0345\u0399",
      "Ⅻ ⓐ",
      "",
  };
  for (const char* text : texts) EXPECT_EQ(SearchForm(text), qt::SearchForm(text)) << text;
  // ASCII goes by words of eight: every byte of it, in runs at every offset.
  std::string ascii;
  for (char c = 1; c > 0; ++c) ascii += c;
  for (std::size_t start = 0; start < 8; ++start) {
    std::string text = "é" + ascii.substr(start) + "Ž" + ascii + ascii.substr(0, start);
    EXPECT_EQ(SearchForm(text), qt::SearchForm(text)) << start;
  }
}

TEST(SearchFormTable, RandomTextsAsQtFoldsThem) {
  // Starters, marks of many classes, marks that stay, and what decomposes
  // to marks, with stray bytes between.
  std::vector<std::string> pieces = {
      "a",          "Z",          " ",          "é",      "Ž",      "ß",      "İ",
      "ﬃ",          "\u0301",     "\u0323",     "\u0307", "\u0345", "\u05B0", "\u0F71",
      "\u0F73",     "\u0F39",     "\u0344",     "\u1B44", "\u0DCA", "\u0BCD", "\U0001D165",
      "\U0001D16D", "\U0001D167", "\U0001D15E", "\u302A", "\u1DCE", "가",     "\u11A8",
      "\u3099",     "\u05BF",     "\u0E38",     "\u094D", "\xFF",   "\xCC",   "\xEF\xBB\xBF",
      "\u20D2",     "\u0F80"};
  std::mt19937 random(20261224);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += pieces[piece(random)];
    ASSERT_EQ(SearchForm(text), qt::SearchForm(text)) << text;
  }
}

// A text cut anywhere, inside characters, stray bytes and the marks
// that wait, holds what its folding as a whole holds; a search that stops at
// a mark that stays is given the text again, whole.
TEST(FoldedSearch, InPiecesFindsWhatTheWholeFoldingHolds) {
  std::vector<std::string> pieces = {
      "a",          "Z",      " ",      "é",      "Ž",        "ß",
      "\u0301",     "\u0323", "\u0345", "\u0F73", "\u1B44",   "\U0001D165",
      "\U0001D16D", "가",     "\xFF",   "\xCC",   "\xE2\x82", "\xEF\xBB\xBF",
      "ﬃ",          "Š"};
  std::mt19937 random(20261226);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 16);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += pieces[piece(random)];
    std::string folded = qt::SearchForm(text);
    std::string other;
    for (int i = length(random) % 3 + 1; i > 0; --i) other += pieces[piece(random)];
    std::size_t from = std::uniform_int_distribution<std::size_t>(0, folded.size())(random);
    std::string wanted = round % 2 ? folded.substr(from, 1 + round % 5) : SearchForm(other);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < text.size(); at += 1 + random() % 4) cuts.push_back(at);
    cuts.push_back(text.size());
    TFoldedSearch search(wanted);
    for (bool whole : {false, true}) {
      search.Begin(whole, false);
      for (std::size_t i = 0; i + 1 < cuts.size() && !search.Stopped(); ++i)
        search.Add(std::string_view(text).substr(cuts[i], cuts[i + 1] - cuts[i]));
      if (!search.Stopped()) search.End();
      if (!search.Stopped()) break;
    }
    ASSERT_EQ(search.Found(), folded.find(wanted) != std::string::npos) << text << " / " << wanted;
  }
}

TEST(SearchForm, FoldsCaseAndDiacritics) {
  EXPECT_EQ(SearchForm("Šárka"), "sarka");
  // Non-spacing marks of every plane: a variation selector, a musical
  // tremolo, a Kharoshthi sign.
  EXPECT_EQ(SearchForm("A\U000E0100b\U0001D167C\U00010A0D"), "abc");
  EXPECT_EQ(SearchForm("ŽELIŠKA, Štěpán"), "zeliska, stepan");
  EXPECT_EQ(SearchForm("Ďáblice Ňůť"), "dablice nut");
}

// A line is folded character by character, or where marks that stay are
// reordered, in pieces; either must give the folding of the whole line:
// combining marks out of order (U+0323 before U+0301 reorders), characters
// that decompose to marks (U+0F73, U+0344), characters outside the BMP,
// ligatures, ß and İ, and spacing marks that reorder (U+1D16D before
// U+1D165) beside one that stays alone (U+1B44). The shipped names too.
TEST(SearchForm, FoldsALongLineAsTheWholeWouldBeFolded) {
  auto whole = [](const std::string& text) {
    QString decomposed = QString::fromStdString(text).normalized(QString::NormalizationForm_KD);
    QString plain;
    for (char32_t c : decomposed.toUcs4())
      if (QChar::category(c) != QChar::Mark_NonSpacing) plain += QString::fromUcs4(&c, 1);
    return plain.toCaseFolded().toStdString();
  };
  const char* joins[] = {"Ž",
                         "e\u0301\u0323",
                         "\u1E69\u0307",
                         "\u0F73\u0F73",
                         "a\u0344",
                         "\U0001D400\U0001D401",
                         "\uFB01\uFB03",
                         "\u00DF\u0130",
                         "x",
                         "\u1B05\u1B44",
                         "a\U0001D16D\U0001D165\u0301"};
  for (const char* unit : joins) {
    std::string line;
    while (line.size() < 5000) line += unit;
    for (std::size_t pad = 0; pad < 4; ++pad) {
      std::string padded = std::string(pad, 'a') + line;
      EXPECT_TRUE(SearchForm(padded) == whole(padded)) << unit << " after " << pad;
    }
  }
  std::ifstream shipped(kData + "/svatky.ini");
  int lines = 0;
  for (std::string line; std::getline(shipped, line); ++lines)
    EXPECT_EQ(SearchForm(line), whole(line)) << line;
  EXPECT_EQ(lines, 372);
}

}  // namespace
}  // namespace kalmora
