// SPDX-License-Identifier: MIT
// Drag and drop between the two sides and from other programs, through the real panes: what a
// drag carries comes from the source pane's own model, the drop lands on the target's viewport
// the way the desktop delivers it, and the files arrive, or the user hears why not.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "ShellHarness.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/lists/DragAndDrop.h"
#include "app/startup/DragOut.h"
#include "app/startup/ZLDApp.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// Drives drops end to end on real files: a test lays out the device area and PC folder, starts the
// shell, selects rows, and takes the mime data straight from the source view's model. Synthetic
// enter, move and drop events then go to the target's viewport, and RunScheduler carries out the
// queued transfer before the bytes on disk are compared. Files are written before Start, and rows
// are selected before DragFrom, because the mime data is built from the selection of that moment.
// The drag-out tests use no drop: they read the offered URLs as another program would and follow
// the temporary folder's life.
class DragAndDropTest : public ShellTest {
protected:
    // What dragging the selected rows of a list carries, as its view asks its model.
    static std::unique_ptr<QMimeData> DragFrom(QAbstractItemView* view) {
        // mimeData hands a new object to its caller, so the unique_ptr takes ownership.
        // selectedRows yields one index per fully selected row, not one per cell. The result may
        // be null when the model offers nothing to drag, so callers check it before use.
        return std::unique_ptr<QMimeData>(
            view->model()->mimeData(view->selectionModel()->selectedRows()));
    }

    // Drags the data over the view's viewport and lets it go at the point; whether the view
    // took it. The drop's work runs once the event has been handled, as after a real drag.
    static bool Drop(QAbstractItemView* view, const QMimeData& mime, QPoint at) {
        // Item views get drag events through their viewport, and the points are in its
        // coordinates, the same ones visualRect returns.
        QWidget* viewport = view->viewport();
        // Both copy and move are offered, so the view itself has to settle on one; the return
        // value below depends on which.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent is synchronous, so the event on the stack already holds the view's answer when
        // the call returns.
        QApplication::sendEvent(viewport, &enter);
        // A view that refuses the enter gets neither move nor drop, just as Qt would not deliver
        // them in a real drag.
        if (!enter.isAccepted()) {
            return false;
        }
        // The answer to the move isn't checked here; a refusal at this point counts only if the
        // drop is refused as well.
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // Runs work the drop handler put off to the event loop, so callers can look at boxes,
        // paths and the timer as soon as this returns.
        QCoreApplication::processEvents();
        // An accepted move would tell a real drag source to remove its originals, so only a copy
        // counts as taken.
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }

    // Below the last row of a list: no item, so the shown folder.
    static QPoint EmptySpace(QAbstractItemView* view) {
        // Four pixels inside the bottom right corner, since the point (width, height) itself lies
        // just outside: a 400 by 300 viewport gives (396, 296).
        return QPoint(view->viewport()->width() - 4, view->viewport()->height() - 4);
    }

    // Finds the row by its exact text in column 0 and returns the middle of that cell in viewport
    // coordinates, ready to be passed to Drop.
    static QPoint RowOf(QAbstractItemView* view, const QString& name) {
        // The cast is unchecked: the view's model must be a QStandardItemModel itself, not a proxy
        // in front of one.
        const auto* model = static_cast<const QStandardItemModel*>(view->model());
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row, 0)->text() == name) {
                return view->visualRect(model->index(row, 0)).center();
            }
        }
        // ADD_FAILURE marks the test as failed without leaving it, so a point must still be
        // returned; the caller goes on with (0, 0).
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
};

using Names = std::vector<std::string>;

// One place to drop on, with what should follow. For a list target, deviceFolder is also the text
// of the row to aim at.
struct TargetRow {
    const char* name;
    const char* deviceFolder;  // where the file lands below C: ("" for C: itself)
    // Looked at before deviceFolder when the target is picked; the tree case aims at the node
    // C:\VOICE.
    bool onTree;
    const char* shownAfter;  // the device folder the list shows afterwards
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TargetRow. Without it a failing case would print the struct's raw bytes.
void PrintTo(const TargetRow& row, std::ostream* out) {
    *out << row.name;
}

// Joins the drop helpers with the parameter, so that one test body runs once for each TargetRow.
class PcFileDropTest : public DragAndDropTest, public ::testing::WithParamInterface<TargetRow> {};

TEST_P(PcFileDropTest, ArrivesByteForByteInTheFolderUnderThePointer) {
    const TargetRow& row = GetParam();
    const std::string content = PatternBytes(150'000, 7);
    WriteBytes(Pc("song.mp3"), content);
    // Made before Start so that the list has a VOICE row and the tree a VOICE node to drop on,
    // even in the case that drops on empty space.
    fs::create_directories(AreaC() / "VOICE");
    // A fatal assertion inside Start returns from Start alone; this wrapper ends the test too,
    // instead of letting it run on with a half-started shell.
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    Frame().PcListView()->SelectByName(QStringLiteral("song.mp3"));
    const auto mime = DragFrom(PcList());
    ASSERT_NE(mime, nullptr);
    // Compares the whole list, so an extra URL fails as much as a wrong one.
    ASSERT_EQ(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(PcPath("song.mp3"))})
        << "other programs read the drag as a file";

    bool taken = false;
    if (row.onTree) {
        CDeviceTreeCtrl* tree = Frame().DeviceTreeView()->Tree();
        QTreeWidgetItem* node = tree->FindNodeByPath(QStringLiteral("C:\\VOICE"));
        ASSERT_NE(node, nullptr);
        // The node's rectangle is in the tree's viewport coordinates, which is what Drop expects.
        taken = Drop(tree, *mime, tree->visualItemRect(node).center());
    } else if (*row.deviceFolder != '\0') {
        taken = Drop(DeviceList(), *mime, RowOf(DeviceList(), QLatin1String(row.deviceFolder)));
    } else {
        taken = Drop(DeviceList(), *mime, EmptySpace(DeviceList()));
    }
    ASSERT_TRUE(taken);
    // The drop only queues the work. The file has its bytes once the scheduler has run, so the
    // disk is checked after this.
    ASSERT_TRUE(RunScheduler());

    // An empty deviceFolder adds no folder to the path: AreaC() / "" / "song.mp3" names song.mp3
    // directly in the area, so one line serves all three targets.
    EXPECT_TRUE(HoldsBytes(AreaC() / row.deviceFolder / "song.mp3", content));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(App().Document()->GetDevicePath(), QLatin1String(row.shownAfter));
    const std::vector<QString> shown = Frame().DeviceListView()->ShownNames();
    // The list must show the new file without a refresh by the test, in whichever folder it has
    // switched to.
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("song.mp3")), shown.end());
    // The frame is idle again: the flag is 1 at rest and 0 while an operation runs, as
    // DropWhileBusyDoesNothing checks.
    EXPECT_EQ(Frame().m_bIdle, 1);
}

// The lambda turns the row's name into the test's suffix, as in
// Targets/PcFileDropTest.ArrivesByteForByteInTheFolderUnderThePointer/FolderNodeOfTheTree.
// googletest requires these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Targets, PcFileDropTest,
    ::testing::Values(TargetRow{"EmptySpaceOfTheList", "", false, "C:"},
                      TargetRow{"FolderRowOfTheList", "VOICE", false, "C:\\VOICE"},
                      TargetRow{"FolderNodeOfTheTree", "VOICE", true, "C:\\VOICE"}),
    [](const ::testing::TestParamInfo<TargetRow>& row) { return row.param.name; });

TEST_F(DragAndDropTest, PcFolderDroppedOnTheDeviceListArrivesWithItsTree) {
    const std::string a = PatternBytes(40'000, 1);
    const std::string b = PatternBytes(9'000, 2);
    WriteBytes(Pc("album/a.mp3"), a);
    // A second level below the dropped folder, so that copying just its direct children would not
    // pass.
    WriteBytes(Pc("album/disc2/b.mp3"), b);
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    // Only the folder's row is selected; the files below it have to be found from that one entry.
    Frame().PcListView()->SelectByName(QStringLiteral("album"));
    const auto mime = DragFrom(PcList());
    ASSERT_NE(mime, nullptr);

    ASSERT_TRUE(Drop(DeviceList(), *mime, EmptySpace(DeviceList())));
    ASSERT_TRUE(RunScheduler());
    EXPECT_TRUE(HoldsBytes(AreaC() / "album" / "a.mp3", a));
    EXPECT_TRUE(HoldsBytes(AreaC() / "album" / "disc2" / "b.mp3", b));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DragAndDropTest, FilesFromAnotherProgramArriveAndThePcSideShowsTheirFolder) {
    const std::string one = PatternBytes(3'000, 4);
    const std::string two = PatternBytes(5'000, 5);
    WriteBytes(Root() / "elsewhere" / "one.wav", one);
    WriteBytes(Root() / "elsewhere" / "two.wav", two);
    // Lies beside the two dropped files, to show that the URLs decide what is sent and not the
    // folder they share.
    WriteBytes(Root() / "elsewhere" / "left.wav", "not dropped");
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    // What the desktop's file manager puts on a drag: a uri-list, the folder given with a slash.
    const QString elsewhere = QString::fromStdString((Root() / "elsewhere").string());
    QMimeData mime;
    // Set as raw bytes rather than with setUrls, so the encoded lines and their CRLF endings are
    // parsed as they would be from another process.
    mime.setData(
        QStringLiteral("text/uri-list"),
        (QUrl::fromLocalFile(elsewhere + QStringLiteral("/one.wav")).toEncoded() + "\r\n" +
         QUrl::fromLocalFile(elsewhere + QStringLiteral("/two.wav")).toEncoded() + "\r\n"));

    ASSERT_TRUE(Drop(DeviceList(), mime, EmptySpace(DeviceList())));
    // Checked before the scheduler runs: the PC side changes folder and selects the two dropped
    // files, out of the three there, as part of the drop itself.
    EXPECT_EQ(App().Document()->GetPcPath(), elsewhere);
    EXPECT_EQ(Frame().PcListView()->SelectedCount(), 2);
    ASSERT_TRUE(RunScheduler());
    EXPECT_TRUE(HoldsBytes(AreaC() / "one.wav", one));
    EXPECT_TRUE(HoldsBytes(AreaC() / "two.wav", two));
    EXPECT_FALSE(fs::exists(AreaC() / "left.wav"));
    EXPECT_TRUE(Boxes().empty());
}

// The device folder already holds 250 files and 7 more are dropped, which would make 257. The
// whole drop is refused; no part of it is copied up to the limit.
TEST_F(DragAndDropTest, DropOverTheFileLimitIsRefusedWithItsMessage) {
    for (int i = 0; i < 250; ++i) {
        WriteBytes(AreaC() / ("f" + std::to_string(i) + ".txt"), "x");
    }
    QList<QUrl> urls;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "new" + std::to_string(i) + ".bin";
        WriteBytes(Pc(name), PatternBytes(2'000, static_cast<unsigned>(i)));
        urls.append(QUrl::fromLocalFile(PcPath(name)));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    // Makes sure the list has read all 250 files before the drop, so a refusal can't come from a
    // half-filled folder.
    ASSERT_EQ(Frame().DeviceListView()->ShownNames().size(), 250u);
    QMimeData mime;
    mime.setUrls(urls);

    // The view still takes the drop. The refusal comes afterwards as a message, so Drop returns
    // true although nothing is copied.
    ASSERT_TRUE(Drop(DeviceList(), mime, EmptySpace(DeviceList())));
    EXPECT_FALSE(Frame().TimerActive()) << "nothing was started";
    // Comparing the whole vector also proves that exactly one box came up, not one for each file.
    EXPECT_EQ(Boxes(), (std::vector<Box>{{CaptionOf("IDS_FILE_NUMBER_ERROR"),
                                          TextOf("IDS_MSG_FILECOUNT_ERROR"), BoxIcon::Stop}}));
    EXPECT_EQ(EntryNames(AreaC()).size(), 250u);
    EXPECT_EQ(Frame().m_bIdle, 1);
}

TEST_F(DragAndDropTest, FilesAndFoldersTogetherAreRefusedWithTheirMessage) {
    WriteBytes(Pc("a.wav"), "a");
    WriteBytes(Pc("folder/b.wav"), "b");
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    Frame().PcListView()->SelectByName(QStringLiteral("a.wav"));
    // SelectByName adds to the selection, so the drag now carries a file and a folder together.
    Frame().PcListView()->SelectByName(QStringLiteral("folder"));
    const auto mime = DragFrom(PcList());
    ASSERT_NE(mime, nullptr);

    ASSERT_TRUE(Drop(DeviceList(), *mime, EmptySpace(DeviceList())));
    EXPECT_FALSE(Frame().TimerActive());
    // Fatal, because the next line reads Boxes()[0] and must not do so on an empty vector.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, TextOf("IDS_MSG_DROP_ONE_KIND"));
    EXPECT_TRUE(EntryNames(AreaC()).empty());
}

TEST_F(DragAndDropTest, DeviceFileDroppedOnThePcListArrivesByteForByte) {
    const std::string memo = PatternBytes(120'000, 9);
    WriteBytes(AreaC() / "memo.wav", memo);
    // Not selected, so it must not turn up on the PC.
    WriteBytes(AreaC() / "other.wav", "stays on the recorder");
    fs::create_directories(Root() / "pc" / "inbox");
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    Frame().DeviceListView()->SelectByName(QStringLiteral("memo.wav"));
    const auto mime = DragFrom(DeviceList());
    ASSERT_NE(mime, nullptr);

    // Reverse direction: the mime data now comes from the device model and the PC list is the
    // target.
    ASSERT_TRUE(Drop(PcList(), *mime, EmptySpace(PcList())));
    ASSERT_TRUE(RunScheduler());
    EXPECT_TRUE(HoldsBytes(Pc("memo.wav"), memo));
    EXPECT_FALSE(fs::exists(Pc("other.wav")));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Frame().findChild<DragOutFolders*>()->Count(), 0)
        << "a drop inside KEMO uploads once, into the folder under the pointer";

    // Onto a folder row: into that folder, which the PC side then shows.
    ASSERT_TRUE(Drop(PcList(), *mime, RowOf(PcList(), QStringLiteral("inbox"))));
    ASSERT_TRUE(RunScheduler());
    EXPECT_TRUE(HoldsBytes(Pc("inbox/memo.wav"), memo));
    EXPECT_EQ(App().Document()->GetPcPath(),
              QString::fromStdString((Root() / "pc" / "inbox").string()));
}

TEST_F(DragAndDropTest, DeviceFileDroppedOnAPcTreeNodeArrivesInThatFolder) {
    const std::string memo = PatternBytes(60'000, 12);
    WriteBytes(AreaC() / "memo.wav", memo);
    fs::create_directories(Root() / "pc" / "inbox");
    ASSERT_NO_FATAL_FAILURE(Start());
    const QString inbox = QString::fromStdString((Root() / "pc" / "inbox").string());
    CZLDView* pcTree = Frame().PcTreeView();
    // Opens the tree down to inbox so that its node exists. The next line then shows the parent
    // folder again, so arriving in inbox depends on the node under the pointer and not on the
    // folder shown.
    ASSERT_TRUE(pcTree->RevealFolder(inbox));
    App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
    // One path can have several nodes in the PC tree; the first is enough for this test.
    const std::vector<QTreeWidgetItem*> nodes = pcTree->FindNodesByPath(inbox);
    ASSERT_FALSE(nodes.empty());
    Frame().DeviceListView()->SelectByName(QStringLiteral("memo.wav"));
    const auto mime = DragFrom(DeviceList());
    ASSERT_NE(mime, nullptr);

    QTreeWidget* tree = pcTree->Tree();
    // A node scrolled out of view has a rectangle outside the viewport, and the drop would miss
    // it.
    tree->scrollToItem(nodes.front());
    ASSERT_TRUE(Drop(tree, *mime, tree->visualItemRect(nodes.front()).center()));
    ASSERT_TRUE(RunScheduler());
    EXPECT_TRUE(HoldsBytes(Pc("inbox/memo.wav"), memo));
    // The shown folder stays without the file: it went to the node's folder, not to both.
    EXPECT_FALSE(fs::exists(Pc("memo.wav")));
    EXPECT_TRUE(Boxes().empty());
}

// XDG_RUNTIME_DIR names the folder while alive.
class ScopedRuntimeFolder {
public:
    // The old value is saved before the body overwrites it, as members are initialised first.
    explicit ScopedRuntimeFolder(const fs::path& folder) : m_previous(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.string()));
    }
    ~ScopedRuntimeFolder() {
        // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
        // either case ends up unset.
        if (m_previous.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", m_previous);
        }
    }
    // A copy would restore the variable a second time when destroyed, possibly while the first
    // object is still in use.
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

private:
    QByteArray m_previous;
};

// What a file manager that takes only text/uri-list gets: the files, as it asks at the drop.
std::map<std::string, std::string> FilesOfUris(const QMimeData& mime) {
    // A map, so the order of the URLs doesn't matter when results are compared. Files are keyed by
    // name alone, so two of the same name would become one entry.
    std::map<std::string, std::string> files;
    for (const QUrl& url : mime.urls()) {
        const fs::path path = url.toLocalFile().toStdString();
        std::ifstream in(path, std::ios::binary);
        // A file that can't be opened gives an empty string rather than an error, and so shows up
        // as a content mismatch in the caller.
        files[path.filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Returns an empty path when there are no URLs, so front() is never called on an empty list.
fs::path FolderOfFirstUri(const QMimeData& mime) {
    const QList<QUrl> urls = mime.urls();
    return urls.isEmpty() ? fs::path()
                          : fs::path(urls.front().toLocalFile().toStdString()).parent_path();
}

TEST_F(DragAndDropTest, RecorderFilesDraggedOutArriveByteForByteForAProgramTakingOnlyUriLists) {
    const std::string memo = PatternBytes(120'000, 21);
    const std::string song = PatternBytes(70'000, 22);
    WriteBytes(AreaC() / "memo.wav", memo);
    WriteBytes(AreaC() / "song.mp3", song);
    WriteBytes(AreaC() / "other.wav", "stays on the recorder");
    const fs::path runtime = Root() / "runtime";
    fs::create_directories(runtime);
    // Sets the mode to 0700, which the XDG rules ask of a runtime directory.
    fs::permissions(runtime, fs::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(Start());
    // In place before the URLs are read, since that is when the upload picks its folder. As a
    // local it is undone when the test body ends.
    const ScopedRuntimeFolder xdg(runtime);
    ShowPcFolder();
    const QString pcShown = App().Document()->GetPcPath();
    Frame().DeviceListView()->SelectByName(QStringLiteral("memo.wav"));
    Frame().DeviceListView()->SelectByName(QStringLiteral("song.mp3"));
    auto mime = DragFrom(DeviceList());
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasUrls()) << "the drag offers files to any program";

    // Reading the URLs triggers the upload. No RunScheduler call follows, so the files must be
    // complete by the time urls() returns.
    const auto files = FilesOfUris(*mime);
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"memo.wav", memo}, {"song.mp3", song}}));
    const fs::path folder = FolderOfFirstUri(*mime);
    EXPECT_EQ(folder.parent_path(), runtime);
    // The mask keeps the nine rwx bits, and the result must be exactly 0700: readable by the owner
    // and by nobody else.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(FilesOfUris(*mime), files) << "asked again, the same files, uploaded once";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(App().Document()->GetPcPath(), pcShown) << "the PC side stays where it was";
    EXPECT_EQ(EntryNames(Root() / "pc"), Names{}) << "nothing arrives in the PC folder shown";
    EXPECT_EQ(Frame().m_bIdle, 1);

    // The drag is over; the target may still be copying, so the folder stays until the next
    // drag out uploads, and that one's goes when KEMO ends.
    mime.reset();
    EXPECT_TRUE(fs::exists(folder / "memo.wav"));
    // SelectByName adds to what is selected, so without this the second drag would carry memo.wav
    // and song.mp3 again.
    Frame().DeviceListView()->DetailsView()->clearSelection();
    Frame().DeviceListView()->SelectByName(QStringLiteral("other.wav"));
    const auto next = DragFrom(DeviceList());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(FilesOfUris(*next),
              (std::map<std::string, std::string>{{"other.wav", "stays on the recorder"}}));
    // Checked after FilesOfUris because it is the second upload, not the start of the second drag,
    // that removes the first folder.
    EXPECT_FALSE(fs::exists(folder));
    const fs::path nextFolder = FolderOfFirstUri(*next);
    // Deleting a child QObject directly also takes it off its parent's list, so the frame won't
    // delete it again later.
    delete Frame().findChild<DragOutFolders*>();  // as the frame's end takes it along
    EXPECT_FALSE(fs::exists(nextFolder));
    EXPECT_EQ(EntryNames(runtime), Names{});
}

TEST_F(DragAndDropTest, FoldersADragOutLeftWhenKemoWasKilledGoAtTheNextStart) {
    const fs::path runtime = Root() / "runtime";
    // Stands for a folder left by an earlier run: its name starts with kemo-drag-, while its
    // neighbour "other" lacks that prefix and must stay.
    WriteBytes(runtime / "kemo-drag-Ab12Cd" / "memo.wav", "left behind");
    WriteBytes(runtime / "other" / "keep.txt", "not ours");
    fs::permissions(runtime, fs::perms::owner_all);
    // Set before Start, unlike in the test above, because the clean-up happens during Start and
    // has to find this folder.
    const ScopedRuntimeFolder xdg(runtime);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(fs::exists(runtime / "kemo-drag-Ab12Cd"));
    EXPECT_TRUE(fs::exists(runtime / "other" / "keep.txt"));
}

TEST_F(DragAndDropTest, DeviceFolderCannotBeDragged) {
    fs::create_directories(AreaC() / "VOICE");
    ASSERT_NO_FATAL_FAILURE(Start());
    Frame().DeviceListView()->SelectByName(QStringLiteral("VOICE"));
    // A null result means the model offers nothing, so the view has no drag to begin.
    EXPECT_EQ(DragFrom(DeviceList()), nullptr) << "folders are not uploaded";
}

TEST_F(DragAndDropTest, EachSideRefusesWhatOnlyTheOtherCanTake) {
    WriteBytes(AreaC() / "memo.wav", "memo");
    WriteBytes(Pc("a.wav"), "a");
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    Frame().DeviceListView()->SelectByName(QStringLiteral("memo.wav"));
    Frame().PcListView()->SelectByName(QStringLiteral("a.wav"));
    const auto fromDevice = DragFrom(DeviceList());
    const auto fromPc = DragFrom(PcList());
    // Both drags must exist, or the refusals below would prove nothing and the dereferences would
    // be invalid.
    ASSERT_TRUE(fromDevice && fromPc);

    // Each side's own data is offered to its own list and tree. All four must refuse, and the
    // checks after them show that no file was added or lost.
    EXPECT_FALSE(Drop(DeviceList(), *fromDevice, EmptySpace(DeviceList())));
    EXPECT_FALSE(Drop(Frame().DeviceTreeView()->Tree(), *fromDevice, QPoint(5, 5)));
    EXPECT_FALSE(Drop(PcList(), *fromPc, EmptySpace(PcList())));
    EXPECT_FALSE(Drop(Frame().PcTreeView()->Tree(), *fromPc, QPoint(5, 5)));
    EXPECT_FALSE(Frame().TimerActive());
    EXPECT_EQ(EntryNames(AreaC()), Names{"memo.wav"});
    EXPECT_EQ(EntryNames(Root() / "pc"), Names{"a.wav"});
}

TEST_F(DragAndDropTest, DropWhileBusyDoesNothing) {
    const std::string big = PatternBytes(300'000, 11);
    WriteBytes(Pc("big.bin"), big);
    WriteBytes(Pc("late.bin"), "late");
    ASSERT_NO_FATAL_FAILURE(Start());
    // Queues a transfer by hand and starts it, so the frame is busy when the drop comes. The
    // scheduler is not run until after the drop, which keeps the operation open.
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("big.bin"), QStringLiteral("C:\\big.bin"), big.size()));
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_EQ(Frame().m_bIdle, 0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(PcPath("late.bin"))});

    // The result is ignored on purpose: whether the view accepts the drop is left open, as long as
    // nothing comes of it.
    Drop(DeviceList(), mime, EmptySpace(DeviceList()));
    // Finishes the first transfer. It must arrive whole, and the dropped file must not have been
    // queued behind it.
    ASSERT_TRUE(RunScheduler());
    EXPECT_TRUE(HoldsBytes(AreaC() / "big.bin", big));
    EXPECT_FALSE(fs::exists(AreaC() / "late.bin"));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace kemo::app::test
