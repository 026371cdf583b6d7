// SPDX-License-Identifier: MIT
// The language file: which file a system language reads, and what a lookup returns.
#include <sys/stat.h>

#include <QDir>

#include "ShellHarness.h"
#include "app/startup/ZLDApp.h"
#include "app/texts/TextCatalog.h"
#include "app/texts/Texts.h"

namespace kemo::app::test {
namespace {

// The spelling counts, including the case of the extension: the tests compare whole paths with
// these names.
constexpr const char* kKor = "KEMO_kor.txt";
constexpr const char* kDef = "KEMO_def.txt";
constexpr const char* kEng = "KEMO_eng.TXT";
constexpr const char* kJpn = "KEMO_jpn.TXT";
constexpr const char* kRus = "KEMO_rus.TXT";

// A language file that says which file it is.
void WriteMarkedFile(const fs::path& folder, const char* name) {
    // The value is the file's own name, so looking up MENU/IDS_FILE tells which file was read.
    WriteBytes(folder / name, std::string("[MENU]\nIDS_FILE=") + name + "\n");
}

// One system language, the files laid out in the working directory, and the one among them that
// must be read.
struct LanguageRow {
    const char* name;
    int languageId;
    std::vector<const char*> present;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const LanguageRow& row, std::ostream* out) {
    *out << row.name;
}

class LanguageChoice : public ::testing::TestWithParam<LanguageRow> {};

TEST_P(LanguageChoice, ReadsTheFileOfTheSystemLanguage) {
    const LanguageRow& row = GetParam();
    TempFolder wd;
    for (const char* file : row.present) {
        WriteMarkedFile(wd.Path(), file);
    }
    // The working directory must be set before the application is built, because the constructor
    // already settles the catalog's path. Destruction runs the other way: the application goes
    // first, then the directory is left, then its folder is deleted.
    ScopedWorkingDirectory inside(wd.Path());
    CZLDApp app(row.languageId);
    EXPECT_EQ(app.LookupText("MENU", "IDS_FILE"), row.expected);
    EXPECT_EQ(app.Catalog().Path(), wd.Path() / row.expected);
    // Text takes no catalog argument, so this shows that the free function reaches the one held by
    // the living application.
    EXPECT_EQ(Text("MENU", "IDS_FILE"), QString::fromLatin1(row.expected))
        << "every window reads the application's catalog";
}

const std::vector<const char*> kAllFiles = {kDef, kKor, kEng, kJpn, kRus};

// The whole language id decides, not just its primary language: 2058 and 16394 both have 10 in
// their low ten bits, yet the first reads the English file and the second the default. Rows with
// every file present test the choice alone; KoreanWithoutItsFile tests the fallback to the
// default.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageChoice,
    ::testing::Values(LanguageRow{"KoreanWithItsFile", 1042, kAllFiles, kKor},
                      LanguageRow{"KoreanWithoutItsFile", 1042, {kDef, kEng}, kDef},
                      LanguageRow{"German", 1031, kAllFiles, kDef},
                      LanguageRow{"ChineseSimplified", 2052, kAllFiles, kEng},
                      LanguageRow{"ChineseTraditional", 1028, kAllFiles, kEng},
                      LanguageRow{"Czech", 1029, kAllFiles, kEng},
                      LanguageRow{"SpanishOfMexico", 2058, kAllFiles, kEng},
                      LanguageRow{"SpanishOfBolivia", 16394, kAllFiles, kDef},
                      LanguageRow{"Japanese", 1041, kAllFiles, kJpn},
                      LanguageRow{"Russian", 1049, kAllFiles, kRus},
                      LanguageRow{"EnglishOfUnitedStates", 1033, kAllFiles, kDef}),
    [](const ::testing::TestParamInfo<LanguageRow>& row) { return row.param.name; });

TEST(LanguageFile, WithNoFileAnywhereEveryTextIsTheFallback) {
    TempFolder wd;
    ScopedWorkingDirectory inside(wd.Path());
    CZLDApp app(1042);
    // Korean would prefer its own file, but with nothing found the path settles on the default
    // name, not the Korean one.
    EXPECT_EQ(app.Catalog().Path(), wd.Path() / kDef) << "the path names the default file";
    EXPECT_EQ(app.LookupText("MENU", "IDS_FILE"), "NotFoundText");
    EXPECT_EQ(Text("MESSAGE_CAPTION", "IDS_DELETE"), QStringLiteral("NotFoundText"));
}

TEST(LanguageFile, APipeInPlaceOfTheFileIsSkippedAndTheNextPlaceRead) {
    TempFolder wd;
    TempFolder installed;
    // Opening a pipe for reading blocks until a writer comes, and none does here, so a catalog
    // that opened it would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo((wd.Path() / kKor).c_str(), 0600), 0);
    WriteMarkedFile(installed.Path(), kKor);
    TextCatalog catalog;
    catalog.ChooseLanguage(1042);

    catalog.ResolveLanguageFile(wd.Path(), installed.Path());

    EXPECT_EQ(catalog.Path(), installed.Path() / kKor);
    EXPECT_EQ(catalog.LookupText("MENU", "IDS_FILE"), kKor);
}

// Lookups in one file of the working directory, read by the default language.
class Lookup : public ::testing::Test {
protected:
    void Write(const std::string& content) { WriteBytes(m_wd.Path() / kDef, content); }
    // Each call builds a new catalog, so no text remembered from an earlier Write can answer.
    // Tests about rereading keep one catalog of their own instead.
    std::string Find(std::string_view section, std::string_view key) {
        TextCatalog catalog;
        catalog.ChooseLanguage(1033);
        catalog.ResolveLanguageFile(m_wd.Path(), {});
        return catalog.LookupText(section, key);
    }
    TempFolder m_wd;
};

TEST_F(Lookup, EmptyValueIsEmptyAndMissingKeyOrSectionIsTheFallback) {
    Write("[ETC]\nIDS_EMPTY=\nIDS_FULL=x\n");
    EXPECT_EQ(Find("ETC", "IDS_EMPTY"), "");
    EXPECT_EQ(Find("ETC", "IDS_MISSING"), "NotFoundText");
    // IDS_FULL does exist, but under ETC: a key is not searched for in other sections.
    EXPECT_EQ(Find("FILE_ETC", "IDS_FULL"), "NotFoundText");
}

TEST_F(Lookup, LongValueIsCutToItsFirst259Bytes) {
    // 300 bytes, of which all 150 a's and the first 109 b's remain. The two letters would show a
    // cut made at the wrong end.
    const std::string value = std::string(150, 'a') + std::string(150, 'b');
    Write("[ETC]\nIDS_LONG=" + value + "\nIDS_EXACT=" + std::string(259, 'c') + "\n");
    EXPECT_EQ(Find("ETC", "IDS_LONG"), value.substr(0, 259));
    // A value of exactly 259 bytes sits on the limit and loses nothing.
    EXPECT_EQ(Find("ETC", "IDS_EXACT"), std::string(259, 'c'));
}

TEST_F(Lookup, Utf8ValueIsNeverCutInsideACharacter) {
    // "ab" and a hundred three-byte characters: 259 bytes would end inside the 86th.
    std::string value = "ab";
    for (int i = 0; i < 100; ++i) {
        value += "\xEA\xB0\x80";
    }
    Write("[ETC]\nIDS_KOREAN=" + value + "\n");
    const std::string found = Find("ETC", "IDS_KOREAN");
    // The value has 302 bytes. 85 characters end at byte 257, and the 86th would fill bytes 258 to
    // 260, so it is dropped whole and 257 bytes remain, two below the limit.
    EXPECT_EQ(found, value.substr(0, 2 + 85 * 3));
    // The three bytes are the UTF-8 form of U+AC00. A split character would decode to something
    // else and break this comparison.
    EXPECT_EQ(QString::fromStdString(found), QStringLiteral("ab") + QString(85, QChar(0xAC00)));
}

TEST_F(Lookup, SectionAndKeyMatchInAnyCase) {
    for (const char* written : {"IDS_DOWNLOADING_HAS_FAILED", "ids_downloading_has_failed",
                                "IDS_DOWNLoADING_HAS_FAILED"}) {
        // The section is written in lower case and asked for in upper case, while the key varies
        // over three spellings against one fixed request, itself of mixed case.
        Write(std::string("[message_caption]\n") + written + "=Download Error\n");
        EXPECT_EQ(Find("MESSAGE_CAPTION", "IDS_DOWNLoADING_HAS_FAILED"), "Download Error")
            << "written as " << written;
    }
}

TEST_F(Lookup, KeyAskedWithATrailingBlankFindsTheEntry) {
    Write("[LIST UP FILE CONTEXT]\nID_FILE_RENAME=Rename\n");
    // The blank is in the request only; the file has the key without it.
    EXPECT_EQ(Find("LIST UP FILE CONTEXT", "ID_FILE_RENAME "), "Rename");
}

TEST_F(Lookup, ValueIsTakenLiterally) {
    // The doubled backslash puts a backslash and the letter n into the file, two characters and
    // not a line break.
    Write("[ETC]\nIDS_TWO_LINES=one\\ntwo\n[FILE_ETC]\nIDS_FILE= File\n");
    EXPECT_EQ(Find("ETC", "IDS_TWO_LINES"), "one\\ntwo") << "no escapes are interpreted";
    EXPECT_EQ(Find("FILE_ETC", "IDS_FILE"), " File") << "a leading blank counts";
}

TEST_F(Lookup, AnEditToTheFileIsSeenAtTheNextLookup) {
    TextCatalog catalog;
    catalog.ChooseLanguage(1033);
    Write("[ETC]\nIDS_WAIT_FOR_A_SECOND=before\n");
    // Resolved once only: the lookup itself must notice the edit. "before" and "after" differ in
    // length, so the file's size changes even if both writes get the same time stamp.
    catalog.ResolveLanguageFile(m_wd.Path(), {});
    EXPECT_EQ(catalog.LookupText("ETC", "IDS_WAIT_FOR_A_SECOND"), "before");
    Write("[ETC]\nIDS_WAIT_FOR_A_SECOND=after\n");
    EXPECT_EQ(catalog.LookupText("ETC", "IDS_WAIT_FOR_A_SECOND"), "after");
}

TEST_F(Lookup, TheFileIsReadAgainOnlyWhenItsSizeOrTimeChanged) {
    TextCatalog catalog;
    catalog.ChooseLanguage(1033);
    Write("[ETC]\nIDS_WAIT_FOR_A_SECOND=first\n");
    catalog.ResolveLanguageFile(m_wd.Path(), {});
    ASSERT_EQ(catalog.LookupText("ETC", "IDS_WAIT_FOR_A_SECOND"), "first");
    // Kept so that the next write can be given the same time.
    const auto written = fs::last_write_time(catalog.Path());

    // Same size, same time: the texts in memory stand.
    Write("[ETC]\nIDS_WAIT_FOR_A_SECOND=later\n");
    // "first" and "later" both have five letters, so with the time put back the file looks
    // unchanged and the old text must still be returned. That proves the file is not read at every
    // lookup.
    fs::last_write_time(catalog.Path(), written);
    EXPECT_EQ(catalog.LookupText("ETC", "IDS_WAIT_FOR_A_SECOND"), "first");

    // The content is the same as a moment ago; the time alone, one second on, brings the new text
    // out.
    fs::last_write_time(catalog.Path(), written + std::chrono::seconds(1));
    EXPECT_EQ(catalog.LookupText("ETC", "IDS_WAIT_FOR_A_SECOND"), "later");

    fs::remove(catalog.Path());
    // A vanished file takes its remembered texts with it, but the path stays, so the file written
    // next is found without resolving again.
    EXPECT_EQ(catalog.LookupText("ETC", "IDS_WAIT_FOR_A_SECOND"), kNotFoundText);
    Write("[ETC]\nIDS_WAIT_FOR_A_SECOND=back\n");
    EXPECT_EQ(catalog.LookupText("ETC", "IDS_WAIT_FOR_A_SECOND"), "back");
}

// The files laid out in each of the two folders, and the folder and name the catalog must settle
// on.
struct PlaceRow {
    const char* name;
    int languageId;
    std::vector<const char*> inWorkingDirectory;
    std::vector<const char*> inInstalledFolder;
    bool expectInstalled;  // else the working directory
    const char* expected;
};

void PrintTo(const PlaceRow& row, std::ostream* out) {
    *out << row.name;
}

class LanguageFilePlace : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(LanguageFilePlace, WorkingDirectoryFirstThenInstalledFolder) {
    const PlaceRow& row = GetParam();
    TempFolder wd;
    TempFolder installed;
    for (const char* file : row.inWorkingDirectory) {
        WriteMarkedFile(wd.Path(), file);
    }
    for (const char* file : row.inInstalledFolder) {
        WriteMarkedFile(installed.Path(), file);
    }
    TextCatalog catalog;
    catalog.ChooseLanguage(row.languageId);
    catalog.ResolveLanguageFile(wd.Path(), installed.Path());
    // Only the path is compared, so a row can also cover the case where no file exists at all.
    EXPECT_EQ(catalog.Path(), (row.expectInstalled ? installed.Path() : wd.Path()) / row.expected);
}

// Together the rows fix the search order: the language's own file in the working directory, then
// in the installed folder, then the default file in the same two places. So a Korean file in the
// installed folder beats a default file in the working directory. When all four fail, the path
// names the default in the working directory.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageFilePlace,
    ::testing::Values(PlaceRow{"OnlyInstalled", 1042, {}, {kKor, kDef}, true, kKor},
                      PlaceRow{"WorkingDirectoryWins", 1042, {kKor}, {kKor}, false, kKor},
                      PlaceRow{"OwnInstalledBeforeDefaultHere", 1042, {kDef}, {kKor}, true, kKor},
                      PlaceRow{"DefaultInstalled", 1042, {}, {kDef}, true, kDef},
                      PlaceRow{"NowhereNamesDefaultHere", 2052, {}, {}, false, kDef}),
    [](const ::testing::TestParamInfo<PlaceRow>& row) { return row.param.name; });

}  // namespace
}  // namespace kemo::app::test
