// What the windows rely on in the built-in images: each loads from its
// resource path; the pointers are small see-through pictures that point with
// the rim of what they show; the part of the sky the results window shows has
// both clouds and blue, deeper at the top; and the Windows icon holds every
// size Windows asks for, each the very picture of the icon files.

#include "pointers.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace {

using jiajian::PointerImage;

// A resource path that Qt cannot open or decode gives a null image and no other sign of trouble,
// so each caller asserts isNull() is false before it looks at pixels.
QImage Load(const char* resource) {
    return QImage(QString::fromUtf8(resource));
}

// Whole QRgb values are compared, alpha included: the same red, green and blue with another alpha
// is a second colour, and a transparent background takes one place in the limit of 16. pixel()
// looks indexed colours up, so palette entries that no pixel uses are not counted.
int CountColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Gives the fraction of pixels in `area` that pass `test`, from 0 to 1. The area must lie inside
// the image, since pixel() has no valid result elsewhere, and must not be empty, or the division
// is by zero.
double Share(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int hits = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence <=. For 428
    // x 315 at the origin, y ends at 314 and x at 427.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) hits += test(image.pixel(x, y)) ? 1 : 0;
    return static_cast<double>(hits) / (area.width() * area.height());
}

// A point outside the image counts as not drawn. valid() has to come first, because the rim search
// probes up to two pixels past a hot spot that may sit on the edge.
bool Drawn(const QImage& image, int x, int y) {
    return image.valid(x, y) && qAlpha(image.pixel(x, y)) > 0;
}

struct PointerCase {
    const char* name;
    const PointerImage* pointer;
};

void PrintTo(const PointerCase& c, std::ostream* out) {
    *out << c.name;
}

class PointerImageTest : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerImageTest, IsASmallSeeThroughPictureThatPointsWithItsRim) {
    const PointerImage& pointer = *GetParam().pointer;
    const QImage image = Load(pointer.resource);
    ASSERT_FALSE(image.isNull()) << pointer.resource << " is not among the resources";
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_LE(CountColours(image), 16);

    // Of the 1024 pixels of a 32 x 32 picture, at least 257 and at most 921 must be fully
    // transparent.
    const double clear = Share(image, image.rect(), [](QRgb c) { return qAlpha(c) == 0; });
    EXPECT_GT(clear, 0.25) << "the background must show through";
    EXPECT_LT(clear, 0.9) << "too little is drawn to be seen";

    // This has to stop the test: with a hot spot on a transparent pixel, the search below would
    // meet that pixel itself and report a rim.
    ASSERT_TRUE(Drawn(image, pointer.hotX, pointer.hotY)) << "the hot spot points at nothing";
    bool nearRim = false;
    // Looks through the 5 x 5 square around the hot spot for one pixel that is not drawn. The
    // check fails when all 25 are drawn; a hot spot at (0, 0) passes at once, since (-2, -2) is
    // outside the picture.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            nearRim = nearRim || !Drawn(image, pointer.hotX + dx, pointer.hotY + dy);
    EXPECT_TRUE(nearRim) << "the hot spot lies in the middle of the picture, not at its tip";
}

INSTANTIATE_TEST_SUITE_P(Pointers, PointerImageTest,
                         ::testing::Values(PointerCase{"Brush", &jiajian::kBrush},
                                           PointerCase{"Pen", &jiajian::kPen},
                                           PointerCase{"Rulers", &jiajian::kRulers},
                                           PointerCase{"Exit", &jiajian::kExit}),
                         [](const ::testing::TestParamInfo<PointerCase>& info) {
                             // The name becomes part of the test's name, so googletest needs it
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(SkyImage, ShowsCloudsAndDeepeningBlueWhereTheResultsWindowLooks) {
    const QImage sky = Load(":/assets/sky.png");
    ASSERT_FALSE(sky.isNull());
    EXPECT_EQ(sky.size(), QSize(640, 480));
    EXPECT_EQ(sky.format(), QImage::Format_Indexed8);
    // Kept in a variable because begin() and end() below must come from the same list. The set
    // drops repeated colours, so 256 means a full table without duplicates.
    const QList<QRgb> table = sky.colorTable();
    EXPECT_EQ(QSet<QRgb>(table.begin(), table.end()).size(), 256) << "the palette must hold 256 different colours";

    // The same 428 x 315 that forms_test.cpp expects of the frame from ToPixels at its default
    // dpi. If the frame changes size, this area has to follow.
    const QRect shown(0, 0, 428, 315);
    // Cloud is near white: (240, 238, 250) counts, (200, 225, 255) does not. No pixel can count as
    // both cloud and blue, because channels of 235 or more differ by at most 20, short of the 60
    // asked for below.
    const double cloud = Share(sky, shown, [](QRgb c) { return std::min({qRed(c), qGreen(c), qBlue(c)}) >= 235; });
    const double blue = Share(sky, shown, [](QRgb c) { return qBlue(c) - qRed(c) >= 60; });
    EXPECT_GT(cloud, 0.08) << "too little cloud in the part shown";
    EXPECT_LT(cloud, 0.6) << "the clouds hide the sky";
    EXPECT_GT(blue, 0.4) << "too little clear blue in the part shown";

    // The darkest pixel of a row is clear sky: deep blue at the top, light below.
    auto darkest = [&sky](int y) {
        // Starts at the top of qGray's range, so any pixel can lower it. The scan covers the full
        // width of the picture, not just the part shown.
        int least = 255;
        for (int x = 0; x < sky.width(); ++x) least = std::min(least, qGray(sky.pixel(x, y)));
        return least;
    };
    // Compares the first and last rows of the whole picture. If the darkest pixel at the top is
    // 110, the one at the bottom must be at least 161.
    EXPECT_LT(darkest(0) + 50, darkest(sky.height() - 1));
}

// Takes opaque, strong, bright colours with a hue from 300 to 345 degrees: (255, 64, 160) has a
// hue near 330, saturation 191 and value 255, and passes. Greys have hue -1 and fail, and so do
// half-transparent edge pixels.
bool Pink(QRgb c) {
    const QColor colour = QColor::fromRgba(c);
    return qAlpha(c) == 255 && colour.hsvHue() >= 300 && colour.hsvHue() <= 345 && colour.hsvSaturation() > 128 &&
           colour.value() > 200;
}

TEST(IconImages, BothSizesLoadAndShowThePinkQuestionMark) {
    const QImage small = Load(":/assets/icon.xpm");
    const QImage large = Load(":/assets/icon-128.png");
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(large.isNull());
    EXPECT_EQ(small.size(), QSize(32, 32));
    EXPECT_EQ(large.size(), QSize(128, 128));
    EXPECT_LE(CountColours(small), 16);
    // The same share asks for at least 31 pink pixels here and 492 in the large picture.
    EXPECT_GT(Share(small, small.rect(), Pink), 0.03);
    EXPECT_GT(Share(large, large.rect(), Pink), 0.03);
}

// Each size Windows takes from the program's icon; `file` names the picture
// of the same size that the desktops get, where there is one.
struct WindowsIconCase {
    int size;
    const char* file;
};

void PrintTo(const WindowsIconCase& c, std::ostream* out) {
    *out << c.size;
}

class WindowsIconTest : public ::testing::TestWithParam<WindowsIconCase> {};

// The icon's pictures by width, read once.
const QMap<int, QImage>& WindowsIconEntries() {
    // Filled at the first call and shared by all size cases after it; the reference stays good for
    // the rest of the run.
    static const QMap<int, QImage> entries = [] {
        QMap<int, QImage> read;
        QImageReader reader(QStringLiteral(JIAJIAN_ICON_FILE));
        // A new reader already stands at the first picture, so it reads before it jumps; jumping
        // first would lose one.
        do {
            const QImage entry = reader.read();
            // A failed read ends the loop with what was gathered so far. The missing sizes then
            // show up in the contains() check of their own cases.
            if (entry.isNull()) break;
            // A second picture of the same width would replace the first here; the test that
            // collects the sizes in a list is the one that notices duplicates.
            read.insert(entry.width(), entry);
        } while (reader.jumpToNextImage());
        return read;
    }();
    return entries;
}

// Both sides go to one pixel format first, since the files may load in different formats and ==
// would then call equal pictures different. Pictures of different sizes still compare unequal.
bool SamePicture(const QImage& a, const QImage& b) {
    // Premultiplied, every see-through pixel is the same zero.
    return a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
           b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(WindowsIcon, HoldsEverySizeWindowsAsksForAndNoOther) {
    // Qt reads .ico through an image plugin, which an installation may lack; the test is then
    // skipped instead of failing.
    if (!QImageReader::supportedImageFormats().contains("ico")) GTEST_SKIP() << "this Qt reads no .ico files";
    QImageReader reader(QStringLiteral(JIAJIAN_ICON_FILE));
    // A list, so that the comparison at the end also catches a repeated size or another order.
    QList<int> sizes;
    do {
        const QImage entry = reader.read();
        ASSERT_FALSE(entry.isNull()) << qPrintable(reader.errorString());
        EXPECT_EQ(entry.width(), entry.height());
        sizes.append(entry.width());
    } while (reader.jumpToNextImage());
    EXPECT_EQ(sizes, QList<int>({16, 20, 24, 32, 40, 48, 64, 256}));
}

TEST_P(WindowsIconTest, ShowsTheIconsPictureAtItsSize) {
    if (!QImageReader::supportedImageFormats().contains("ico")) GTEST_SKIP() << "this Qt reads no .ico files";
    const auto [size, file] = GetParam();
    // Has to stop the test: for a missing size value() would return a null image, which has no
    // pixel (0, 0) to read.
    ASSERT_TRUE(WindowsIconEntries().contains(size)) << "no " << size << " x " << size << " picture in the icon";
    const QImage entry = WindowsIconEntries().value(size);
    EXPECT_EQ(entry.size(), QSize(size, size));
    EXPECT_TRUE(entry.hasAlphaChannel());
    EXPECT_EQ(qAlpha(entry.pixel(0, 0)), 0) << "the corner beside the card must show through";
    EXPECT_GT(Share(entry, entry.rect(), Pink), 0.03) << "no pink question mark";
    // Sizes without a file of their own, 20 and 40, end with the general checks above. The path
    // may be a disk file or a ":/" resource; QImage opens both.
    if (file) {
        const QImage same = QImage(QString::fromUtf8(file));
        ASSERT_FALSE(same.isNull()) << file;
        EXPECT_TRUE(SamePicture(entry, same)) << "the " << size << " differs from " << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowsIconTest,
                         ::testing::Values(WindowsIconCase{16, JIAJIAN_ASSETS_DIR "/icon-16.png"},
                                           WindowsIconCase{20, nullptr},
                                           WindowsIconCase{24, JIAJIAN_ASSETS_DIR "/icon-24.png"},
                                           // the 16-colour picture with hard edges the windows show
                                           WindowsIconCase{32, ":/assets/icon.xpm"},
                                           WindowsIconCase{40, nullptr},
                                           WindowsIconCase{48, JIAJIAN_ASSETS_DIR "/icon-48.png"},
                                           WindowsIconCase{64, JIAJIAN_ASSETS_DIR "/icon-64.png"},
                                           WindowsIconCase{256, JIAJIAN_ASSETS_DIR "/icon-256.png"}),
                         [](const ::testing::TestParamInfo<WindowsIconCase>& info) {
                             return "Px" + std::to_string(info.param.size);
                         });

}  // namespace
