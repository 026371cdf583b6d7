// SPDX-License-Identifier: MIT
// What a download of PC files or folders plans to send, worked out from the PC folders alone,
// with no window and no recorder.

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

#include "app/batch/DownloadBatch.h"
#include "tests/app/common/TestSupport.h"

namespace kemo::app::test {
namespace {

// Each plan test writes a few files into a temporary folder, asks PlanFolderDownload or
// PlanFileDownload for a plan and compares the plan's lists and sums with what the files call for.
// SentOf and Strings first turn the Qt values into plain ones, with the PC paths of planned files
// taken relative to the temporary root, so the expected values do not depend on where that root
// lies. The lists are compared as vectors, which makes their order part of what is checked. The
// last test needs no files and looks only at how a target path is split into folders.
struct Sent {
    std::string pc;  // below the PC root
    std::string device;
    std::uint64_t size;
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this by the namespace of Sent, so it has to stay beside the struct. A failed
// comparison then prints readable paths and sizes.
void PrintTo(const Sent& sent, std::ostream* out) {
    *out << sent.pc << " -> " << sent.device << " (" << sent.size << ")";
}

class DownloadPlanTest : public ::testing::Test {
protected:
    // Without an argument this is the root itself, ending in a separator, because fs::path adds
    // one when an empty path is appended.
    QString Pc(const std::string& relative = {}) const {
        return QString::fromStdString((m_root.Path() / relative).string());
    }
    // fs::relative resolves symbolic links in both paths, so the names stay short even where the
    // temporary folder is reached through a link.
    std::vector<Sent> SentOf(const DownloadPlan& plan) const {
        std::vector<Sent> sent;
        for (const PlannedFile& file : plan.files) {
            sent.push_back({fs::relative(file.pcPath.toStdString(), m_root.Path()).string(),
                            file.devicePath.toStdString(), file.size});
        }
        return sent;
    }
    static std::vector<std::string> Strings(const std::vector<QString>& texts) {
        std::vector<std::string> out;
        for (const QString& text : texts) {
            out.push_back(text.toStdString());
        }
        return out;
    }
    // Some lists of a plan are QStringList and others are vectors. This overload copies the first
    // kind and hands it to the other overload, so tests can write Strings for both.
    static std::vector<std::string> Strings(const QStringList& texts) {
        return Strings(std::vector<QString>(texts.begin(), texts.end()));
    }

    TempFolder m_root;
};

// Of the two selected folders, album holds one case of each kind: files to send, an empty file, an
// empty folder, a link, and a folder and a file with a character the recorder cannot store. The
// other, shortcut, is a link back to album. If it were followed, the whole tree would be planned
// twice.
TEST_F(DownloadPlanTest, AFolderGoesWithItsTreeParentsFirstAndLeavesOutEmptyFilesAndLinks) {
    WriteBytes(m_root.Path() / "album/a.bin", std::string(3000, 'a'));
    WriteBytes(m_root.Path() / "album/sub/b.bin", std::string(2047, 'b'));
    WriteBytes(m_root.Path() / "album/sub/empty.txt", "");
    WriteBytes(m_root.Path() / "album/snow\u2603/c.bin", "c");
    WriteBytes(m_root.Path() / "album/sub/snow\u2603.bin", "d");
    fs::create_directories(m_root.Path() / "album/none");
    fs::create_symlink(m_root.Path() / "album/a.bin", m_root.Path() / "album/sub/link.bin");
    fs::create_directory_symlink(m_root.Path() / "album", m_root.Path() / "shortcut");

    const DownloadPlan plan =
        PlanFolderDownload({Pc("album"), Pc("shortcut")}, QStringLiteral("D:\\VOICE\\2007"), Pc());

    EXPECT_TRUE(plan.fits);
    // The folders of the target path come first, then album and what is below it, each after its
    // parent, since a folder can only be made inside one that exists. The empty folder none is
    // planned too.
    EXPECT_EQ(
        Strings(plan.folders),
        (std::vector<std::string>{"D:\\VOICE", "D:\\VOICE\\2007", "D:\\VOICE\\2007\\album",
                                  "D:\\VOICE\\2007\\album\\none", "D:\\VOICE\\2007\\album\\sub"}));
    // The files of the subfolder come before those of album itself.
    EXPECT_EQ(SentOf(plan),
              (std::vector<Sent>{{"album/sub/b.bin", "D:\\VOICE\\2007\\album\\sub\\b.bin", 2047},
                                 {"album/a.bin", "D:\\VOICE\\2007\\album\\a.bin", 3000}}));
    EXPECT_EQ(plan.bytes, 5047u);
    // 3000 bytes count as 3 and 2047 bytes as 2, which makes 5.
    EXPECT_EQ(plan.kilobytes, 5u) << "each file's size is rounded up before they are added";
    EXPECT_EQ(Strings(plan.empty), std::vector<std::string>{"album/sub/empty.txt"});
    // The selected link is listed before the one found inside album, although album comes first in
    // the selection.
    EXPECT_EQ(Strings(plan.links), (std::vector<std::string>{"shortcut", "album/sub/link.bin"}));
    // c.bin is not named, although it is not sent either: its folder stands for it.
    EXPECT_EQ(Strings(plan.unstorable),
              (std::vector<std::string>{"album/snow\u2603", "album/sub/snow\u2603.bin"}))
        << "a folder goes with what it holds";
}

TEST_F(DownloadPlanTest, AFolderTreeBeyondTheQueuesDoesNotFit) {
    for (int i = 0; i < 1001; ++i) {
        WriteBytes(m_root.Path() / "many" / ("f" + std::to_string(i)), "x");
    }
    const DownloadPlan plan = PlanFolderDownload({Pc("many")}, QStringLiteral("C:\\"), Pc());
    EXPECT_FALSE(plan.fits);
}

// The selection mixes two good files with a folder and an empty file. The good ones are planned in
// the order they were selected, directly below the target.
TEST_F(DownloadPlanTest, SelectedFilesGoIntoTheTargetFolderAndFoldersAmongThemStayBehind) {
    WriteBytes(m_root.Path() / "one.wav", std::string(1024, '1'));
    WriteBytes(m_root.Path() / "two.wav", std::string(1023, '2'));
    WriteBytes(m_root.Path() / "zero.wav", "");
    fs::create_directories(m_root.Path() / "folder");

    const DownloadPlan plan = PlanFileDownload(
        {Pc("one.wav"), Pc("folder"), Pc("zero.wav"), Pc("two.wav")}, QStringLiteral("C:\\VOICE"));

    // Only the target itself is to be made. The selected folder is neither created nor, as the
    // last check shows, reported as a name that cannot be stored.
    EXPECT_EQ(Strings(plan.folders), std::vector<std::string>{"C:\\VOICE"});
    EXPECT_EQ(SentOf(plan), (std::vector<Sent>{{"one.wav", "C:\\VOICE\\one.wav", 1024},
                                               {"two.wav", "C:\\VOICE\\two.wav", 1023}}));
    // 1024 bytes are exactly 1 kilobyte and take no second one, and 1023 bytes are rounded up to
    // 1.
    EXPECT_EQ(plan.kilobytes, 2u) << "each file takes whole kilobytes";
    EXPECT_EQ(Strings(plan.empty), std::vector<std::string>{"zero.wav"});
    EXPECT_TRUE(plan.unstorable.isEmpty());
}

// The bad name stands between two good ones, so c.wav in the plan shows that the work goes on
// after it.
TEST_F(DownloadPlanTest, AFileNameTheRecorderCannotHoldIsLeftOutAndTheRestGoes) {
    WriteBytes(m_root.Path() / "a.wav", "a");
    WriteBytes(m_root.Path() / "snow\u2603.wav", "b");
    WriteBytes(m_root.Path() / "c.wav", "c");
    const DownloadPlan plan = PlanFileDownload({Pc("a.wav"), Pc("snow\u2603.wav"), Pc("c.wav")},
                                               QStringLiteral("C:\\VOICE"));
    EXPECT_EQ(SentOf(plan), (std::vector<Sent>{{"a.wav", "C:\\VOICE\\a.wav", 1},
                                               {"c.wav", "C:\\VOICE\\c.wav", 1}}));
    EXPECT_EQ(Strings(plan.unstorable), std::vector<std::string>{"snow\u2603.wav"});
}

TEST(DownloadTargetTest, TheFoldersOfATargetPathBelowItsDrive) {
    const struct {
        const char* target;
        std::vector<std::string> folders;
    } rows[] = {
        {"C:", {}},
        {"D:\\", {}},
        {"D:\\VOICE", {"D:\\VOICE"}},
        {"C:\\VOICE\\2007\\", {"C:\\VOICE", "C:\\VOICE\\2007"}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> folders;
        for (const QString& folder : TargetPathFolders(QString::fromLatin1(row.target))) {
            folders.push_back(folder.toStdString());
        }
        EXPECT_EQ(folders, row.folders) << row.target;
    }
}

}  // namespace
}  // namespace kemo::app::test
