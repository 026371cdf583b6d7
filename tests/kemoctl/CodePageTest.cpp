// SPDX-License-Identifier: MIT
// Names cross in the wire code page: from --codepage, else from the locale; a name the code
// page cannot hold is refused before anything is sent.
#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>

#include "KemoctlHarness.h"
#include "tools/common/LocaleCodePage.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Expected result for one locale name: codePage is the number CodePageForLocaleName must return
// for it.
struct LocaleCase {
    const char* locale;
    int codePage;
};

// googletest prints a parameter through this operator when it lists or reports a case; without it
// the struct would appear as raw bytes. It has to stay in the namespace of LocaleCase to be found.
std::ostream& operator<<(std::ostream& out, const LocaleCase& c) {
    return out << c.locale;
}

class LocaleNameTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleNameTest, MapsToTheRecordersCodePage) {
    EXPECT_EQ(tools::CodePageForLocaleName(GetParam().locale), GetParam().codePage)
        << GetParam().locale;
}

// The language picks the code page and the encoding suffix does not: "ja_JP.eucJP" still gives
// 932. Chinese also needs its territory, since zh_SG gives 936, zh_TW gives 950 and a bare "zh"
// falls back to 1252. "kok_IN" catches a match on the first two letters, which would take it for
// "ko" and return 949.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleNameTest,
    ::testing::Values(
        LocaleCase{"ko_KR.UTF-8", 949}, LocaleCase{"ja_JP.eucJP", 932},
        LocaleCase{"zh_CN.GB18030", 936}, LocaleCase{"zh_SG", 936}, LocaleCase{"zh_TW.Big5", 950},
        LocaleCase{"zh_HK.UTF-8", 950}, LocaleCase{"zh", 1252}, LocaleCase{"ru_RU.UTF-8", 1251},
        LocaleCase{"uk_UA", 1251}, LocaleCase{"be_BY@latin", 1251}, LocaleCase{"bg_BG", 1251},
        LocaleCase{"cs_CZ", 1250}, LocaleCase{"hu_HU", 1250}, LocaleCase{"pl_PL.ISO-8859-2", 1250},
        LocaleCase{"ro_RO", 1250}, LocaleCase{"sk_SK", 1250}, LocaleCase{"sl_SI", 1250},
        LocaleCase{"tr_TR.UTF-8", 1254}, LocaleCase{"de_DE.UTF-8", 1252}, LocaleCase{"en_US", 1252},
        LocaleCase{"C", 1252}, LocaleCase{"POSIX", 1252}, LocaleCase{"", 1252},
        LocaleCase{"kok_IN", 1252}, LocaleCase{"sr_RS", 1252}));

// The arguments stand in order of precedence, and the first one that is set decides alone: with
// "ja_JP" first, the Korean and Russian values behind it are ignored. A null pointer is passed
// over, and three of them give the fallback 1252.
TEST(LocaleVariablesTest, FirstSetVariableDecides) {
    EXPECT_EQ(tools::CodePageForLocaleVariables("ja_JP", "ko_KR", "ru_RU"), 932);
    EXPECT_EQ(tools::CodePageForLocaleVariables(nullptr, "ko_KR", "ru_RU"), 949);
    EXPECT_EQ(tools::CodePageForLocaleVariables("", "", "ru_RU"), 1251);
    EXPECT_EQ(tools::CodePageForLocaleVariables(nullptr, nullptr, nullptr), 1252);
}

// Sets one environment variable for a test's lifetime.
class ScopedEnvironment {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid afterwards. The name is kept as a bare pointer, so it must outlive
    // the object; a string literal does.
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value, 1);
    }
    // An empty optional means the variable did not exist, so it is removed again rather than left
    // behind with a value that later tests would see.
    ~ScopedEnvironment() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    // A copy would restore the variable a second time, possibly while the first object is still in
    // use.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(KemoctlTest, WithoutCodePageOptionTheLocaleChooses) {
    // Must be in place before either run and stay until both are done. The fallback 1252 has no
    // Hangul, so mkdir would be refused if the locale were not read.
    const ScopedEnvironment locale("LC_ALL", "ko_KR.UTF-8");

    const ToolRun made = RunTool({"--emulated", RecorderRoot().string(), "mkdir", "C:\\녹음"});
    const ToolRun listed = RunTool({"--emulated", RecorderRoot().string(), "ls", "C:\\"});

    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::is_directory(AreaC() / "녹음"));
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Stops the test here if the listing is empty, since the next line indexes the first entry.
    ASSERT_EQ(listed.OutLines().size(), 1u);
    EXPECT_THAT(listed.OutLines()[0], ::testing::EndsWith(" 녹음"));
}

TEST_F(KemoctlTest, DoubleByteNamesTravelBothWays) {
    const std::string bytes = PatternBytes(5000);
    WriteBytes(Pc("in.wav"), bytes);

    const ToolRun put = EmulatedWithCodePage(949, {"put", Pc("in.wav").string(), "C:\\회의.WAV"});
    const ToolRun get = EmulatedWithCodePage(949, {"get", "C:\\회의.WAV", Pc("out.wav").string()});

    ASSERT_EQ(put.status, 0) << put.err;
    // The name on disk is UTF-8 although it crossed as 949, so this checks the tool's encoding
    // apart from the get below, where two matching mistakes could cancel out.
    EXPECT_EQ(ReadBytes(AreaC() / "회의.WAV"), bytes);
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(ReadBytes(Pc("out.wav")), bytes);
}

// One command given a name that 1252 cannot hold. The command also becomes the test's name suffix,
// so it must be unique among the cases and made of letters, digits or underscores.
struct UnwritableNameCase {
    const char* command;
    std::vector<std::string> arguments;  // "PC/" names a file in the PC folder
    std::string refused;                 // the name the failure line quotes
};

std::ostream& operator<<(std::ostream& out, const UnwritableNameCase& c) {
    return out << c.command;
}

// WithParamInterface adds GetParam to a fixture that is already a Test; TestWithParam would bring
// in a second Test base.
class UnwritableNameTest : public KemoctlTest,
                           public ::testing::WithParamInterface<UnwritableNameCase> {};

TEST_P(UnwritableNameTest, IsRefusedByNameWithNothingSent) {
    WriteBytes(Pc("in.wav"), "audio");
    // Gives mv a source that exists and format something to lose, so the refusal can come from the
    // name alone.
    WriteBytes(AreaC() / "A.WAV", "a");
    const fs::path trace = Pc("trace.txt");
    std::vector<std::string> arguments = {"--trace", trace.string(), GetParam().command};
    for (const std::string& argument : GetParam().arguments) {
        // rfind with position 0 is a prefix test: "PC/in.wav" becomes the path of in.wav in this
        // test's own PC folder, which the static case table cannot know.
        arguments.push_back(argument.rfind("PC/", 0) == 0 ? Pc(argument.substr(3)).string()
                                                          : argument);
    }

    const ToolRun run = EmulatedWithCodePage(1252, arguments);

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(
        run.ErrLines(),
        ElementsAre(std::string("kemoctl: ") + GetParam().command + ": '" + GetParam().refused +
                    "': the name cannot be written in the recorder's code page 1252"));
    // An empty trace means no traffic. The folder check below lists trace.txt, so the file was
    // really created and is not just missing.
    EXPECT_EQ(ReadBytes(trace), "");
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("A.WAV"));
    // No out.wav may appear: get has to refuse before it creates its target.
    EXPECT_THAT(EntryNames(PcFolder()), ElementsAre("in.wav", "trace.txt"));
}

// The quoted name is the one that cannot be written, not simply the first argument: mv accepts
// A.WAV and names the new name, put names the recorder path, and format checks its label the same
// way.
INSTANTIATE_TEST_SUITE_P(
    Commands, UnwritableNameTest,
    ::testing::Values(UnwritableNameCase{"mkdir", {"C:\\한국"}, "C:\\한국"},
                      UnwritableNameCase{"put", {"PC/in.wav", "C:\\한국.WAV"}, "C:\\한국.WAV"},
                      UnwritableNameCase{"get", {"C:\\한국.WAV", "PC/out.wav"}, "C:\\한국.WAV"},
                      UnwritableNameCase{"ls", {"C:\\한국"}, "C:\\한국"},
                      UnwritableNameCase{"rm", {"C:\\한국.WAV"}, "C:\\한국.WAV"},
                      UnwritableNameCase{"rmdir", {"C:\\한국"}, "C:\\한국"},
                      UnwritableNameCase{"mv", {"C:\\A.WAV", "한국.WAV"}, "한국.WAV"},
                      UnwritableNameCase{"format", {"C", "한국"}, "한국"}),
    [](const auto& testCase) { return std::string(testCase.param.command); });

}  // namespace
}  // namespace kemo::kemoctl::test
