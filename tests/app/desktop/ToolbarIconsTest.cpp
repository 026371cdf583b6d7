// SPDX-License-Identifier: MIT
// The toolbar's pictures: the icon theme's where it has them, the program's own otherwise, and
// those read on light and dark toolbars alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <string>

#include "app/desktop/ToolbarIcons.h"
#include "tests/app/common/TestSupport.h"

namespace kemo::app::test {
namespace {

// Checks the toolbar's pictures by rendering them and looking at the pixels. Each name listed here
// runs through the OwnPictureTest cases, which measure contrast on three backgrounds, the size of
// the result and the disabled look. ToolbarIconTest then sets up a small icon theme on disk to see
// when a theme's picture is taken and when the program's own. The theme settings are global to the
// process, so ScopedIconTheme puts them back when it ends.
const char* const kPictures[] = {"rename",   "folder-new",  "delete", "folder-up",
                                 "download", "upload",      "sdcard", "firmware",
                                 "connect",  "connect-off", "import"};

// Weighted brightness from 0 for black to 1 for white. The dark toolbar 0x202226 is (32, 34, 38),
// which gives about 33.9 / 255 = 0.13.
double Luminance(QRgb colour) {
    return (0.2126 * qRed(colour) + 0.7152 * qGreen(colour) + 0.0722 * qBlue(colour)) / 255.0;
}

// The share of the picture's drawn pixels that stand out clearly from the toolbar behind them.
double ShareStandingOut(const QIcon& icon, QColor background) {
    constexpr int kSize = 32;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    // The background goes in first, so half-transparent pixels blend with it as they would on a
    // real toolbar.
    image.fill(background);
    {
        // The painter lives in its own block, so it has finished with the image before the pixels
        // are read.
        QPainter painter(&image);
        icon.paint(&painter, QRect(0, 0, kSize, kSize));
    }
    // A second rendering without background, since the filled image is opaque and cannot tell
    // which pixels belong to the picture.
    const QImage alone = icon.pixmap(kSize, kSize).toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    int standingOut = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixels less than half opaque, such as soft edges, count neither as drawn nor as
            // standing out.
            if (qAlpha(alone.pixel(x, y)) < 128) {
                continue;
            }
            ++drawn;
            // On the dark toolbar at 0.13 a pixel needs more than about 0.38 to count; on white it
            // has to be below 0.75.
            if (std::abs(Luminance(image.pixel(x, y)) - Luminance(background.rgb())) > 0.25) {
                ++standingOut;
            }
        }
    }
    // A picture with nothing drawn gets 0, which avoids dividing by zero and fails the tests'
    // limit of 0.3.
    return drawn == 0 ? 0.0 : static_cast<double>(standingOut) / drawn;
}

class OwnPictureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OwnPictureTest, ReadsOnLightAndDarkToolbars) {
    const QIcon icon = OwnToolbarIcon(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(icon.isNull());
    // An icon can be non-null and still render nothing, so the pixmap is checked as well.
    ASSERT_FALSE(icon.pixmap(32, 32).isNull()) << "the SVG picture loads";

    // The same icon has to pass on all three backgrounds, so a purely black or purely white
    // picture would fail on one of them.
    EXPECT_GT(ShareStandingOut(icon, QColor(0xff, 0xff, 0xff)), 0.3) << "on a light toolbar";
    EXPECT_GT(ShareStandingOut(icon, QColor(0xef, 0xf0, 0xf1)), 0.3) << "on a grey toolbar";
    EXPECT_GT(ShareStandingOut(icon, QColor(0x20, 0x22, 0x26)), 0.3) << "on a dark toolbar";
}

TEST_P(OwnPictureTest, IsSharpAtEverySizeAndDisabledAsTheStyleDrawsIt) {
    const QIcon icon = OwnToolbarIcon(QString::fromLatin1(GetParam()));
    for (const int size : {16, 32, 64, 128}) {
        // QIcon does not enlarge a fixed bitmap beyond its own size, so a full 128 pixels shows
        // that the picture scales.
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
    }
    const QPixmap normal = icon.pixmap(32, 32);
    QStyleOption option;
    // The style may take colours from the palette for the disabled look, so it gets the
    // application's.
    option.palette = QApplication::palette();
    const QImage styled =
        QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option).toImage();
    // Images in different formats can compare unequal even when they look the same, so both are
    // brought to one format first.
    EXPECT_EQ(icon.pixmap(32, 32, QIcon::Disabled).toImage().convertToFormat(styled.format()),
              styled);
}

INSTANTIATE_TEST_SUITE_P(Pictures, OwnPictureTest, ::testing::ValuesIn(kPictures),
                         [](const auto& testCase) {
                             std::string name = testCase.param;
                             // Test names may not contain hyphens: "folder-new" becomes
                             // "foldernew", and "connect" and "connect-off" stay distinct.
                             std::erase(name, '-');
                             return name;
                         });

// Samples one pixel in the lower right of the 32 by 32 picture, at (26, 27), so moving the dot in
// the drawing means moving this point too.
TEST(ConnectionPicture, TheDotIsGreenOnlyWhileTheRecorderAnswers) {
    const auto dot = [](const char* name) {
        return OwnToolbarIcon(QString::fromLatin1(name))
            .pixmap(32, 32)
            .toImage()
            .pixelColor(26, 27);
    };
    const QColor on = dot("connect");
    const QColor off = dot("connect-off");
    // Green is compared with red because a bright grey or white also has a high green value; the
    // margin of 60 rules those out.
    EXPECT_GT(on.green(), on.red() + 60) << "green while connected";
    EXPECT_LT(std::abs(off.green() - off.red()), 30) << "no green without a recorder";
}

// An icon theme of the test's own, with one picture in it, for as long as it lives.
class ScopedIconTheme {
public:
    // The current paths and theme name are saved in the initialiser list, before the body changes
    // them.
    explicit ScopedIconTheme(const fs::path& root)
        : m_previousPaths(QIcon::themeSearchPaths()), m_previousTheme(QIcon::themeName()) {
        // The folder's name must be the same as the theme name set below, because Qt finds a theme
        // by its folder.
        const fs::path theme = root / "kemo-test-theme";
        fs::create_directories(theme / "32x32" / "actions");
        // The index has to list the folder 32x32/actions, or the picture saved there would not be
        // found.
        WriteBytes(theme / "index.theme",
                   "[Icon Theme]\nName=kemo-test-theme\nDirectories=32x32/actions\n\n"
                   "[32x32/actions]\nSize=32\nType=Fixed\n");
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        red.save(QString::fromStdString((theme / "32x32" / "actions" / "folder-new.png").string()));
        QIcon::setThemeSearchPaths({QString::fromStdString(root.string())});
        // Switched to last, when the index and the picture are already on disk to be read.
        QIcon::setThemeName(QStringLiteral("kemo-test-theme"));
    }
    ~ScopedIconTheme() {
        QIcon::setThemeSearchPaths(m_previousPaths);
        QIcon::setThemeName(m_previousTheme);
    }
    ScopedIconTheme(const ScopedIconTheme&) = delete;
    ScopedIconTheme& operator=(const ScopedIconTheme&) = delete;

private:
    QStringList m_previousPaths;
    QString m_previousTheme;
};

TEST(ToolbarIconTest, TheThemesPictureWinsAndTheOwnOneFillsTheGaps) {
    // Declared before the theme, so the folder outlives the settings that point into it.
    TempFolder root;
    const ScopedIconTheme theme(root.Path());

    const QImage themed = ToolbarIcon(QStringLiteral("folder-new")).pixmap(32, 32).toImage();
    // The theme's picture is plain red, so one pixel in the middle is enough to recognise it.
    EXPECT_EQ(themed.pixelColor(16, 16), QColor(Qt::red)) << "the theme has folder-new";
    const QImage own = ToolbarIcon(QStringLiteral("sdcard")).pixmap(32, 32).toImage();
    EXPECT_EQ(own, OwnToolbarIcon(QStringLiteral("sdcard")).pixmap(32, 32).toImage())
        << "the theme has no media-flash";
    // A name that neither side knows gives a null icon, not a placeholder.
    EXPECT_TRUE(ToolbarIcon(QStringLiteral("no-such-picture")).isNull());
}

}  // namespace
}  // namespace kemo::app::test
