// SPDX-License-Identifier: MIT
// Commands that stay busy before they answer: make folder, delete folder, rename, delete
// file, format. And the names the recorder refuses to act on.

#include <gtest/gtest.h>

#include <string>

#include "RecorderTestHost.h"

namespace kemo::recorder::test {
namespace {

namespace fs = std::filesystem;

// Drives the commands that change the recorder's disk and compares each reply with what is then
// found below m_root. Send only issues a command, so its busy phase can be watched on the test's
// own clock, while Call also fetches the reply. The payload helpers build the argument layouts;
// UsedOfC and Download let one test follow the used byte count through a chain of changes. Result
// word 0 means success, and for a refusal the tests only ask that it is not 0.
constexpr std::uint8_t kFormat = 1;
constexpr std::uint8_t kMakeFolder = 4;
constexpr std::uint8_t kDeleteFolder = 5;
constexpr std::uint8_t kRename = 6;
constexpr std::uint8_t kDeleteFile = 9;
constexpr std::uint8_t kDownload = 7;

using PendingCommandTest = RecorderTest;

// Argument layout of delete folder: with flag 0 only an empty folder goes, with flag 1 its
// contents go too.
Bytes FlagAndPath(std::uint32_t flag, std::string_view path) {
    Bytes payload;
    AppendWord(payload, flag);
    AppendText(payload, path);
    return payload;
}

// The first text is a full path, the second a bare name: the entry stays in its folder, and a
// target with a backslash in it is refused.
Bytes RenamePayload(std::string_view from, std::string_view to) {
    Bytes payload;
    AppendText(payload, from);
    AppendText(payload, to);
    return payload;
}

// Area 0 is the C folder and area 1 the D folder below the root.
Bytes FormatPayload(std::uint32_t area) {
    Bytes payload;
    AppendWord(payload, area);
    AppendWord(payload, 0);
    AppendText(payload, "LABEL");
    return payload;
}

TEST_F(PendingCommandTest, MakeFolderIsBusyForTheBusyTimeThenAnswersWithTheFolderMade) {
    Start();
    const std::uint32_t start = m_clock.Now();
    Host().Send(kFileSystem, kMakeFolder, PathPayload("C:\\VOICE"));
    EXPECT_EQ(Host().ReadStatus().state, 1);
    // One millisecond short of the 200 ms busy time, so this pins the last moment at which the
    // folder must still be missing.
    m_clock.Advance(199);
    EXPECT_EQ(Host().ReadStatus().state, 1);
    EXPECT_FALSE(fs::exists(m_root.Path() / "C" / "VOICE")) << "not before the busy time";
    m_clock.Advance(1);
    const ReceivedReply reply = Host().ReadReply();
    EXPECT_EQ(reply.commandWord, CommandWord(kFileSystem, kMakeFolder));
    EXPECT_EQ(reply.length, 4u);
    EXPECT_TRUE(reply.checksumMatches);
    EXPECT_EQ(reply.ResultWord(), 0u);
    // Only the two Advance calls move the clock, 199 + 1, so fetching the reply must not have
    // needed any further waiting.
    EXPECT_EQ(m_clock.Now() - start, 200u);
    EXPECT_TRUE(fs::is_directory(m_root.Path() / "C" / "VOICE"));
    EXPECT_EQ(Host().ReadStatus().state, 0);
}

TEST_F(PendingCommandTest, RequestWhileBusyIsAnsweredBusy) {
    Start();
    Host().Send(kFileSystem, kMakeFolder, PathPayload("C:\\A"));
    // The second request gets its own reply, under its own command word, and does not cancel the
    // first: AwaitReply below still delivers the success of the make folder command.
    const ReceivedReply busy = Host().Call(kDevice, 1, {});
    EXPECT_EQ(busy.commandWord, CommandWord(kDevice, 1));
    EXPECT_NE(busy.ResultWord(), 0u);
    EXPECT_EQ(Host().AwaitReply().ResultWord(), 0u);
    EXPECT_TRUE(fs::is_directory(m_root.Path() / "C" / "A"));
}

TEST_F(PendingCommandTest, MakeFolderOutcomes) {
    Start();
    fs::create_directories(m_root.Path() / "C" / "HAVE");
    m_root.WriteFile("C/FILE", Bytes(1, 1));
    const struct {
        std::string path;
        bool ok;
    } cases[] = {
        {"C:\\HAVE", true},                     // already there: fine
        {"C:\\have\\", true},                   // the same folder, as FAT sees it
        {"C:\\HAVE\\INNER", true},              //
        {"C:\\FILE", false},                    // a file holds the name
        {"C:\\MISSING\\X", false},              // no parent
        {"D:\\X", false},                       // no SD card
        {"C:\\" + std::string(38, 'n'), true},  // longest name
        {"C:\\DOT.", false},                    // FAT drops a trailing dot
        {"C:\\SPACE ", false},                  // and a trailing space
    };
    // The cases share one disk and run in order. Comparing with 0 before comparing with ok leaves
    // open which non-zero value a refusal carries.
    for (const auto& c : cases) {
        EXPECT_EQ(Host().Call(kFileSystem, kMakeFolder, PathPayload(c.path)).ResultWord() == 0,
                  c.ok)
            << c.path;
    }
    EXPECT_TRUE(fs::is_directory(m_root.Path() / "C" / "HAVE" / "INNER"));
    EXPECT_TRUE(fs::is_directory(m_root.Path() / "C" / std::string(38, 'n')));
    // A missing parent is not created along the way.
    EXPECT_FALSE(fs::exists(m_root.Path() / "C" / "MISSING"));
}

class RefusedPathTest : public RecorderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedPathTest, IsRefusedAtOnceAndNothingChangesOnDisk) {
    Start();
    // Folder a has to exist, or the paths that go through it could be refused merely for a missing
    // parent.
    fs::create_directories(m_root.Path() / "C" / "a");
    const auto before = m_root.Tree();
    const std::string& path = GetParam();
    for (const std::uint8_t code : {kMakeFolder, kDeleteFile}) {
        Host().Send(kFileSystem, code, PathPayload(path));
        const ReceivedReply reply = Host().ReadReply();  // no busy time for a refusal
        EXPECT_NE(reply.ResultWord(), 0u) << "code " << int(code);
    }
    // The download announces 10 bytes, but the refusal must already answer the opening request, so
    // no data is sent.
    Bytes download;
    AppendWord(download, 10);
    AppendText(download, path);
    EXPECT_NE(Host().Call(kFileSystem, kDownload, download, 10).ResultWord(), 0u);
    EXPECT_EQ(m_root.Tree(), before);
}

// The literal with the control character is split after \x01 because a hex escape takes in every
// hex digit that follows: joined up, the b would turn it into the single byte 0x1B. The name of 39
// x is one character over the longest allowed.
INSTANTIATE_TEST_SUITE_P(Names, RefusedPathTest,
                         ::testing::Values("C:\\..", "C:\\.", "C:\\a\\..", "C:\\..\\escape",
                                           "C:\\a/b", "C:\\/etc", "C:\\C:x",
                                           "C:\\a\x01"
                                           "b",
                                           "C:\\" + std::string(39, 'x'), "C:..\\x", "X:\\x",
                                           "C:\\a\\\\x", "\\x", "C:\\*"),
                         [](const auto& p) { return "Path" + std::to_string(p.index); });

// The limit counts entries of either kind, so both a new folder and a new file are refused in a
// full folder, while a download onto the existing f0 is accepted.
TEST_F(PendingCommandTest, FolderWithTwoHundredFiftySixEntriesTakesNoMore) {
    Start();
    for (int i = 0; i < 256; ++i) {
        m_root.WriteFile("C/FULL/f" + std::to_string(i), Bytes(1, 1));
    }
    EXPECT_NE(Host().Call(kFileSystem, kMakeFolder, PathPayload("C:\\FULL\\NEW")).ResultWord(), 0u);
    Bytes download;
    AppendWord(download, 4);
    AppendText(download, "C:\\FULL\\new.wav");
    EXPECT_NE(Host().Call(kFileSystem, kDownload, download, 4).ResultWord(), 0u);
    // Counts the entries on disk; a default-constructed directory_iterator is the end of the
    // range.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root.Path() / "C" / "FULL"),
                            fs::directory_iterator()),
              256);

    Bytes replace;
    AppendWord(replace, 4);
    AppendText(replace, "C:\\FULL\\f0");
    EXPECT_EQ(Host().Call(kFileSystem, kDownload, replace, 4).ResultWord(), 0u)
        << "replacing a file adds no entry";
}

TEST_F(PendingCommandTest, DeleteFolderOnlyWhenEmptyUnlessAskedWithContents) {
    Start();
    m_root.WriteFile("C/FULL/a.wav", Bytes(1, 1));
    fs::create_directories(m_root.Path() / "C" / "EMPTY");
    EXPECT_NE(Host().Call(kFileSystem, kDeleteFolder, FlagAndPath(0, "C:\\FULL")).ResultWord(), 0u);
    EXPECT_TRUE(fs::exists(m_root.Path() / "C" / "FULL" / "a.wav"));
    EXPECT_EQ(Host().Call(kFileSystem, kDeleteFolder, FlagAndPath(0, "C:\\EMPTY\\")).ResultWord(),
              0u);
    EXPECT_EQ(Host().Call(kFileSystem, kDeleteFolder, FlagAndPath(1, "C:\\FULL")).ResultWord(), 0u);
    // C is empty by now and the flag allows contents, so this refusal can only be about the area's
    // root itself.
    EXPECT_NE(Host().Call(kFileSystem, kDeleteFolder, FlagAndPath(1, "C:\\")).ResultWord(), 0u);
    EXPECT_EQ(m_root.Tree(), std::vector<std::string>{"C"});
}

TEST_F(PendingCommandTest, DeleteFileRemovesOnlyAFile) {
    Start();
    m_root.WriteFile("C/a.wav", Bytes(1, 1));
    fs::create_directories(m_root.Path() / "C" / "DIR");
    EXPECT_NE(Host().Call(kFileSystem, kDeleteFile, PathPayload("C:\\DIR")).ResultWord(), 0u);
    EXPECT_NE(Host().Call(kFileSystem, kDeleteFile, PathPayload("C:\\b.wav")).ResultWord(), 0u);
    // The file was written as a.wav, so the delete has to find it without regard to case.
    EXPECT_EQ(Host().Call(kFileSystem, kDeleteFile, PathPayload("C:\\A.WAV")).ResultWord(), 0u);
    EXPECT_EQ(m_root.Tree(), (std::vector<std::string>{"C", "C/DIR"}));
}

// Used bytes of area C as drive information reports them.
std::uint32_t UsedOfC(TestHost& host) {
    Bytes area;
    AppendWord(area, 0);
    const ReceivedReply reply = host.Call(kFileSystem, 0, area);
    EXPECT_EQ(reply.ResultWord(), 0u);
    // Word 1 would be the area's total size and word 3 its free bytes.
    return reply.PayloadWord(2);
}

// Runs a whole download: announces path and size, sends the framed data, then polls for the final
// reply. The ASSERT inside only leaves this function, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop their test as well.
void Download(TestHost& host, std::string_view path, std::size_t size) {
    Bytes begin;
    AppendWord(begin, static_cast<std::uint32_t>(size));
    AppendText(begin, path);
    ASSERT_EQ(
        host.Call(kFileSystem, kDownload, begin, static_cast<std::uint32_t>(size)).ResultWord(),
        0u);
    host.WriteSliced(FrameStream(Bytes(size, 0x42)));
    // Status blocks of the transfer until the receive buffer has drained, then the verdict.
    for (int i = 0; i < 1000; ++i) {
        // At most 1000 polls with a 1 ms pause between them, so a reply that never comes fails the
        // test instead of hanging it.
        const Bytes block = host.ReadBlock();
        if (!AsStatus(block).isStatus) {
            // The first block that is no status block starts the reply: 16 bytes of header, then
            // the result word.
            EXPECT_EQ(WordAt(block, 16), 0u) << "the download's result word";
            return;
        }
        platform::SleepMs(1);
    }
    ADD_FAILURE() << "no final reply";
}

TEST_F(PendingCommandTest, UsedBytesFollowWhatTheRecorderChanges) {
    Start();
    m_root.WriteFile("C/a.wav", Bytes(1000, 1));
    m_root.WriteFile("C/OLD/x.wav", Bytes(300, 2));
    EXPECT_EQ(UsedOfC(Host()), 1300u);

    ASSERT_NO_FATAL_FAILURE(Download(Host(), "C:\\b.wav", 100));
    EXPECT_EQ(UsedOfC(Host()), 1400u) << "a new file";
    // A.WAV must replace a.wav: 1400 - 1000 + 10 = 410. Stored as a second file it would give
    // 1410.
    ASSERT_NO_FATAL_FAILURE(Download(Host(), "C:\\A.WAV", 10));
    EXPECT_EQ(UsedOfC(Host()), 410u) << "a file replaced by a smaller one";
    EXPECT_EQ(Host().Call(kFileSystem, kDeleteFile, PathPayload("C:\\b.wav")).ResultWord(), 0u);
    EXPECT_EQ(UsedOfC(Host()), 310u) << "a file deleted";
    // x.wav in OLD holds 300 bytes, so 310 falls to the 10 bytes of the replaced file.
    EXPECT_EQ(Host().Call(kFileSystem, kDeleteFolder, FlagAndPath(1, "C:\\OLD")).ResultWord(), 0u);
    EXPECT_EQ(UsedOfC(Host()), 10u) << "a folder deleted with its contents";
    EXPECT_EQ(Host().Call(kFileSystem, kFormat, FormatPayload(0)).ResultWord(), 0u);
    EXPECT_EQ(UsedOfC(Host()), 0u) << "the area formatted";
}

TEST_F(PendingCommandTest, RenameOutcomes) {
    Start();
    m_root.WriteFile("C/a", Bytes(1, 1));
    m_root.WriteFile("C/taken", Bytes(1, 2));
    fs::create_directories(m_root.Path() / "C" / "DIR");
    const struct {
        const char* from;
        const char* to;
        bool ok;
    } cases[] = {
        {"C:\\a", "A", true},         // a case change is no clash with itself
        {"C:\\A", "taken", false},    //
        {"C:\\A", "TAKEN", false},    // nor is the clash hidden by case
        {"C:\\nope", "x", false},     //
        {"C:\\A", "..", false},       //
        {"C:\\A", "sub\\x", false},   // a name, not a path
        {"C:\\DIR", "FOLDER", true},  //
        {"C:\\", "ROOT", false},      //
        {"C:\\A", "B.", false},       // FAT would drop the dot
        {"C:\\A", "B ", false},       // and the space
    };
    // The order matters: the first case turns a into A, and the later cases start from that name.
    for (const auto& c : cases) {
        EXPECT_EQ(Host().Call(kFileSystem, kRename, RenamePayload(c.from, c.to)).ResultWord() == 0,
                  c.ok)
            << c.from << " -> " << c.to;
    }
    // The refused renames left A and taken in place, and the folder moved to its new name.
    EXPECT_EQ(m_root.Tree(), (std::vector<std::string>{"C", "C/A", "C/FOLDER", "C/taken"}));
}

TEST_F(PendingCommandTest, FormatEmptiesTheArea) {
    Start();
    m_root.WriteFile("C/a.wav", Bytes(10, 1));
    m_root.WriteFile("C/VOICE/deep/b.wav", Bytes(10, 1));
    fs::create_directories(m_root.Path() / "D");
    m_root.WriteFile("D/keep.wav", Bytes(10, 1));
    EXPECT_EQ(Host().Call(kFileSystem, kFormat, FormatPayload(0)).ResultWord(), 0u);
    // The area's own folder C survives the format, and the other area is untouched.
    EXPECT_EQ(m_root.Tree(), (std::vector<std::string>{"C", "D", "D/keep.wav"}));

    // Without the D folder there is no card to format, so area 1 is refused.
    fs::remove_all(m_root.Path() / "D");
    EXPECT_NE(Host().Call(kFileSystem, kFormat, FormatPayload(1)).ResultWord(), 0u);
}

}  // namespace
}  // namespace kemo::recorder::test
