#include "console/charset.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};

bool Installed(const char* name) {
  std::string was = std::setlocale(LC_CTYPE, nullptr);
  bool there = std::setlocale(LC_CTYPE, name) != nullptr;
  std::setlocale(LC_CTYPE, was.c_str());
  return there;
}

std::string Codeset() { return nl_langinfo(CODESET); }

// Each case sets the locale variables afresh; the process's environment and
// C library locale are put back afterwards.
class CharsetTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* variable : kVariables) {
      const char* value = std::getenv(variable);
      saved_.emplace_back(variable, value ? std::optional<std::string>(value)
                                          : std::nullopt);
    }
    locale_ = std::setlocale(LC_CTYPE, nullptr);
  }
  void TearDown() override {
    for (const auto& [variable, value] : saved_) Set(variable, value ? value->c_str() : nullptr);
    std::setlocale(LC_CTYPE, locale_.c_str());
    if (!made_.empty()) std::filesystem::remove_all(made_);
  }
  // The variables as a shell would export them: nullptr leaves one unset.
  void Environment(const char* all, const char* ctype, const char* lang,
                   const char* path = nullptr) {
    Set("LC_ALL", all);
    Set("LC_CTYPE", ctype);
    Set("LANG", lang);
    Set("LOCPATH", path);
    std::setlocale(LC_CTYPE, "C");
  }
  static void Set(const char* variable, const char* value) {
    if (value) {
      setenv(variable, value, 1);
    } else {
      unsetenv(variable);
    }
  }
  // Makes locales of our own, so that sets other than UTF-8 can be chosen
  // wherever the locale sources are; the folder, or "" without them.
  std::string MakeLocales() {
    char folder[] = "/tmp/pobeg-charset-XXXXXX";
    if (mkdtemp(folder) == nullptr) return "";
    made_ = folder;
    struct {
      const char* source;
      const char* charmap;
      const char* name;
    } locales[] = {{"ru_RU", "KOI8-R", "ru_RU.KOI8-R"},
                   {"en_US", "ISO-8859-1", "en_US.ISO-8859-1"},
                   {"ru_RU", "UTF-8", "ru_RU"}};
    for (const auto& l : locales) {
      std::string command = std::string("localedef -i ") + l.source + " -f " +
                            l.charmap + " " + made_ + "/" + l.name +
                            " >/dev/null 2>&1";
      // localedef warns about some charmaps yet writes the locale: its
      // status says nothing, the folder it makes does.
      if (std::system(command.c_str()) != 0) {
      }
      if (!std::filesystem::is_directory(made_ + "/" + l.name)) return "";
    }
    return made_;
  }

  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  std::string locale_;
  std::string made_;
};

TEST_F(CharsetTest, NamesThatSayUtf8) {
  struct {
    const char* name;
    bool utf8;
  } cases[] = {
      {"ru_RU.UTF-8", true},   {"ru_RU.utf8", true},    {"C.utf8@euro", true},
      {"ru_RU.Utf-8@x", true}, {"C.U-T-F-8", true},     {"ru_RU", false},
      {"ru_RU.KOI8-R", false}, {"UTF-8", false},        {"ru_RU.UTF-16", false},
      {"ru_RU.UTF-8x", false}, {"ru_RU.@UTF-8", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesUtf8(c.name), c.utf8) << c.name;
}

// UTF-8 whenever the locale the environment names is UTF-8, C, or can hold
// no Russian; the C library's locale is loaded only when the name does not
// already tell.
TEST_F(CharsetTest, UnknownOrPlainLocalesGetUtf8) {
  struct {
    const char* all;
    const char* ctype;
    const char* lang;
    bool loaded;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {"", "", "", false},
      {nullptr, nullptr, "C", false},
      {"POSIX", nullptr, nullptr, false},
      {"", "", "ru_RU.UTF-8", false},         // not installed: the name tells
      {nullptr, "C", "xx_XX.KOI8-R", false},  // LC_CTYPE before LANG
      {"C", "xx_XX.KOI8-R", nullptr, false},  // LC_ALL before both
      {"xx_XX.KOI8-R", "C", "C", true},       // not installed: C, no Cyrillic
  };
  for (const auto& c : cases) {
    Environment(c.all, c.ctype, c.lang);
    EXPECT_EQ(ChooseCharset(), Charset::kUtf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  }
}

TEST_F(CharsetTest, TheLocalesOwnSetWhenItHoldsRussian) {
  std::string folder = MakeLocales();
  if (folder.empty()) GTEST_SKIP() << "localedef or the locale sources missing";
  const char* path = folder.c_str();
  struct {
    const char* all;
    const char* ctype;
    const char* lang;
    Charset charset;
    const char* codeset;  // of the C library's locale afterwards
  } cases[] = {
      {nullptr, nullptr, "ru_RU.KOI8-R", Charset::kLocale, "KOI8-R"},
      {"", "ru_RU.KOI8-R", "C.UTF-8", Charset::kLocale, "KOI8-R"},
      {"C", "ru_RU.KOI8-R", nullptr, Charset::kUtf8, "ANSI_X3.4-1968"},
      // Latin-1 holds no Cyrillic.
      {nullptr, nullptr, "en_US.ISO-8859-1", Charset::kUtf8, "ISO-8859-1"},
      // A UTF-8 locale whose name does not say so.
      {nullptr, nullptr, "ru_RU", Charset::kUtf8, "UTF-8"},
  };
  for (const auto& c : cases) {
    Environment(c.all, c.ctype, c.lang, path);
    EXPECT_EQ(ChooseCharset(), c.charset) << c.lang << " " << c.ctype;
    EXPECT_EQ(Codeset(), c.codeset) << c.lang << " " << c.ctype;
  }
}

// The line editor gets a UTF-8 locale: the environment's own when it names
// an installed one, else C.UTF-8, which the environment is then told too
// (readline sets its locale from there), as at a terminal with LC_ALL=C.
TEST_F(CharsetTest, TheLineEditorGetsAUtf8Locale) {
  if (!Installed("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  struct {
    const char* all;
    const char* lang;
    const char* allAfter;
  } cases[] = {
      {"C", nullptr, "C.UTF-8"},
      {nullptr, "POSIX", "C.UTF-8"},
      {nullptr, nullptr, "C.UTF-8"},
      {nullptr, "xx_XX.UTF-8", "C.UTF-8"},  // not installed
      {nullptr, "C.UTF-8", nullptr},        // installed: left as it is
  };
  for (const auto& c : cases) {
    Environment(c.all, nullptr, c.lang);
    ASSERT_EQ(ChooseCharset(), Charset::kUtf8);
    UseUtf8Locale();
    EXPECT_EQ(Codeset(), "UTF-8") << c.all << " " << c.lang;
    const char* all = std::getenv("LC_ALL");
    if (c.allAfter == nullptr) {
      EXPECT_EQ(all, nullptr) << c.lang;
    } else {
      EXPECT_STREQ(all, c.allAfter) << c.all << " " << c.lang;
    }
  }
}

}  // namespace
