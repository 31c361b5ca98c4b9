#include "ui/bitmapimage.h"
#include "ui/timage.h"
#include "ui/tshape.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// A white surface to draw on, with a black square at (20, 20)-(29, 29).
class Surface : public QWidget
{
public:
    Surface() { resize(60, 60); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(20, 20, 10, 10, Qt::black);
    }
};

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(TShapeBounds, KeepsAnySigned32BitValueAndShowsWhatAWidgetCanHold)
{
    QWidget parent;
    TShape shape(&parent);
    const struct
    {
        std::int32_t left, top, width, height;
        bool shown;
    } cases[] = {
        {149, 31, 14, 14, true},
        {-5, -7, 14, 14, true},
        {10, 10, 0, 14, false},
        {10, 10, 14, -3, false},
        {Min32, Min32, Max32, Max32, true},
        {Max32, Max32, Max32, Max32, false},
        {-3000000, 5, 4000000, 9, true},
    };
    for (const auto &c : cases) {
        shape.SetBounds(c.left, c.top, c.width, c.height);
        EXPECT_EQ(shape.Left(), c.left);
        EXPECT_EQ(shape.Top(), c.top);
        EXPECT_EQ(shape.Width(), c.width);
        EXPECT_EQ(shape.Height(), c.height);
        EXPECT_EQ(shape.isVisibleTo(&parent), c.shown) << c.left << "," << c.width;
        if (c.shown && c.width < 1000) {
            EXPECT_EQ(shape.geometry(), QRect(c.left, c.top, c.width, c.height));
        }
    }
}

// A form's description (uic's code, or Designer) sets the geometry before the window is shown;
// it becomes the bounds, so the shape draws its whole box there too.
TEST(TShapeBounds, TakesAGeometrySetBeforeTheWindowIsShown)
{
    QWidget parent;
    TShape shape(&parent);
    shape.setGeometry(8, 8, 322, 122);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_EQ(shape.Left(), 8);
    EXPECT_EQ(shape.Top(), 8);
    EXPECT_EQ(shape.Width(), 322);
    EXPECT_EQ(shape.Height(), 122);
}

TEST(TShapeMouse, ReportsPositionsRelativeToTheShapesOwnCorner)
{
    QWidget parent;
    TShape shape(&parent);
    int reportedX = 0;
    int reportedY = 0;
    QObject::connect(&shape, &TShape::OnMouseDown,
                     [&](QObject *, Qt::MouseButton, ui::ShiftState, int x, int y) {
                         reportedX = x;
                         reportedY = y;
                     });
    const struct
    {
        std::int32_t left, top;
        QPoint widgetPoint;
        int x, y;
    } cases[] = {
        {149, 31, {5, 5}, 5, 5},
        // Only the reachable part of a far-off shape is a widget; positions still count from
        // the shape's own corner.
        {-3000000, -2000000, {0, 0}, 3000000 - (1 << 20), 2000000 - (1 << 20)},
    };
    for (const auto &c : cases) {
        shape.SetBounds(c.left, c.top, 4000000, 4000000);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(c.widgetPoint),
                          QPointF(shape.mapToGlobal(c.widgetPoint)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&shape, &press);
        EXPECT_EQ(reportedX, c.x);
        EXPECT_EQ(reportedY, c.y);
    }
}

TEST(TShapePaint, NotXorOutlineInvertsWhatLiesBeneathAndLeavesTheInsideClear)
{
    Surface surface;
    TShape shape(&surface);
    shape.setPenWidth(2);
    shape.setPenMode(TShape::pmNotXor);
    shape.setBrushStyle(TShape::bsClear);
    shape.SetBounds(15, 15, 10, 10); // its outline crosses the black square's corner
    const QImage image = surface.grab().toImage();

    EXPECT_EQ(at(image, 15, 15), 0x000000u); // white under the outline turns black
    EXPECT_EQ(at(image, 16, 16), 0x000000u);
    EXPECT_EQ(at(image, 23, 23), 0xFFFFFFu); // black under the outline turns white
    EXPECT_EQ(at(image, 24, 20), 0xFFFFFFu);
    EXPECT_EQ(at(image, 17, 17), 0xFFFFFFu); // inside: the surface as it was
    EXPECT_EQ(at(image, 21, 21), 0x000000u);
    EXPECT_EQ(at(image, 25, 15), 0xFFFFFFu); // outside the bounds: untouched
    // Corners belong to two sides of the band but are inverted once.
    EXPECT_EQ(at(image, 24, 24), 0xFFFFFFu);
    EXPECT_EQ(at(image, 15, 24), 0x000000u);
}

TEST(TShapePaint, DottedFrameAroundASolidInside)
{
    Surface surface;
    TShape shape(&surface);
    shape.setPenStyle(TShape::psDot);
    shape.setBrushColor(Qt::white);
    shape.SetBounds(2, 2, 12, 8);
    const QImage image = surface.grab().toImage();
    EXPECT_EQ(at(image, 2, 2), 0x000000u);
    EXPECT_EQ(at(image, 3, 2), 0xFFFFFFu);
    EXPECT_EQ(at(image, 4, 2), 0x000000u);
    EXPECT_EQ(at(image, 13, 3), 0x000000u); // the right side keeps the alternation
    EXPECT_EQ(at(image, 13, 4), 0xFFFFFFu);
    EXPECT_EQ(at(image, 5, 5), 0xFFFFFFu);
}

// A dotted outline's dots sit on every other pixel counted from the shape's own corner, whatever
// part of the shape the widget shows and at whatever scale it is drawn; the gaps take the brush
// colour, or show what lies beneath for a clear brush, and a dot is the pen over what lies
// beneath. Every pixel of the band is checked, at 1x and 2x, against that rule.
TEST(TShapePaint, DottedOutlineFollowsTheCornerAtEveryPixelAndScale)
{
    const struct
    {
        QRect bounds;
        int penWidth;
        TShape::BrushStyle brush;
        QColor pen;
    } cases[] = {
        {{2, 2, 12, 8}, 1, TShape::bsSolid, Qt::black},
        {{3, 2, 11, 9}, 1, TShape::bsSolid, Qt::black},
        {{5, 4, 13, 7}, 1, TShape::bsClear, Qt::black},
        {{4, 7, 20, 14}, 2, TShape::bsSolid, Qt::blue},
        {{-7, -4, 30, 20}, 1, TShape::bsSolid, Qt::black}, // its corner outside the surface
        // Its corner beyond a widget's reach: the widget shows only the part near the surface.
        {{-(1 << 20) - 3, -(1 << 20) - 6, (1 << 20) + 20, (1 << 20) + 16},
         1,
         TShape::bsSolid,
         Qt::black},
        {{6, 3, 1, 9}, 1, TShape::bsSolid, Qt::black}, // one pixel wide: all band
        {{2, 2, 12, 8}, 1, TShape::bsSolid, QColor(0, 0, 0, 128)}, // a translucent pen
    };
    for (const auto &c : cases)
        for (const qreal scale : {1.0, 2.0}) {
            Surface surface;
            TShape shape(&surface);
            shape.setPenStyle(TShape::psDot);
            shape.setPenWidth(c.penWidth);
            shape.setPenColor(c.pen);
            shape.setBrushStyle(c.brush);
            shape.setBrushColor(Qt::green);
            shape.SetBounds(c.bounds.x(), c.bounds.y(), c.bounds.width(), c.bounds.height());
            QImage image(surface.size() * scale, QImage::Format_RGB32);
            image.setDevicePixelRatio(scale);
            surface.render(&image);
            QImage beneath(surface.size() * scale, QImage::Format_RGB32);
            beneath.setDevicePixelRatio(scale);
            shape.hide();
            surface.render(&beneath);
            QImage penOverBeneath(1, 1, QImage::Format_RGB32);
            const QRect inner = c.bounds.adjusted(c.penWidth, c.penWidth, -c.penWidth, -c.penWidth);
            for (int y = std::max(0, c.bounds.top()); y <= c.bounds.bottom(); ++y)
                for (int x = std::max(0, c.bounds.left()); x <= c.bounds.right(); ++x) {
                    if (inner.contains(x, y) || x >= surface.width() || y >= surface.height())
                        continue;
                    const bool dot = ((x - c.bounds.left() + y - c.bounds.top()) & 1) == 0;
                    for (int dy = 0; dy < int(scale); ++dy)
                        for (int dx = 0; dx < int(scale); ++dx) {
                            const int ix = int(x * scale) + dx, iy = int(y * scale) + dy;
                            QRgb expected = c.brush == TShape::bsSolid ? qRgb(0, 255, 0)
                                                                       : beneath.pixel(ix, iy);
                            if (dot) {
                                // A dot lies over what is beneath, not over the brush.
                                penOverBeneath.fill(beneath.pixel(ix, iy));
                                QPainter blend(&penOverBeneath);
                                blend.fillRect(0, 0, 1, 1, c.pen);
                                blend.end();
                                expected = penOverBeneath.pixel(0, 0);
                            }
                            ASSERT_EQ(at(image, ix, iy), expected & 0xFFFFFFu)
                                << "shape " << c.bounds.x() << "," << c.bounds.y() << " "
                                << c.bounds.width() << "x" << c.bounds.height() << " pen "
                                << c.penWidth << " at " << x << "," << y << " scale " << scale;
                        }
                }
        }
}

TEST(TImagePaint, DrawsThePictureAtNaturalSizeFromItsCorner)
{
    Surface surface;
    TImage image(&surface);
    image.setGeometry(0, 0, 60, 60);
    image::TBitmap picture(3, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.SetPixel(x, y, 0x0000FF); // red
    image.SetPicture(picture);
    const QImage shot = surface.grab().toImage();
    EXPECT_EQ(at(shot, 0, 0), 0xFF0000u);
    EXPECT_EQ(at(shot, 2, 1), 0xFF0000u);
    EXPECT_EQ(at(shot, 3, 0), 0xFFFFFFu); // beyond the picture: what lies beneath
    EXPECT_EQ(at(shot, 0, 2), 0xFFFFFFu);
    EXPECT_EQ(at(shot, 25, 25), 0x000000u);
    EXPECT_EQ(image.size(), QSize(60, 60));
}

TEST(TImagePaint, APictureLargerThanTheControlIsCutAtItsEdgesAndShownFurtherWhenItGrows)
{
    Surface surface;
    surface.resize(120, 100);
    TImage image(&surface);
    image.setGeometry(0, 0, 60, 60);
    image::TBitmap picture(100, 80, 24);
    picture.SetPixel(59, 59, 0x0000FF); // red, the control's last pixel
    picture.SetPixel(99, 79, 0xFF0000); // blue, the picture's last pixel
    image.SetPicture(picture);
    QImage shot = surface.grab().toImage();
    EXPECT_EQ(at(shot, 59, 59), 0xFF0000u);
    EXPECT_EQ(at(shot, 58, 59), 0x000000u);
    EXPECT_EQ(at(shot, 60, 59), 0xFFFFFFu); // beyond the control
    EXPECT_EQ(at(shot, 99, 79), 0xFFFFFFu);

    image.resize(110, 90);
    shot = surface.grab().toImage();
    EXPECT_EQ(at(shot, 59, 59), 0xFF0000u);
    EXPECT_EQ(at(shot, 99, 79), 0x0000FFu);
    EXPECT_EQ(at(shot, 100, 79), 0xFFFFFFu); // beyond the picture
}

// A control converts only what it can show, so a huge picture costs no more than a small one.
TEST(BitmapImage, ConvertsOnlyThePartWithinTheLimit)
{
    const struct
    {
        int width, height, bitCount;
        QSize limit;
        QSize result;
    } cases[] = {
        {640, 480, 24, {320, 120}, {320, 120}},
        {640, 480, 8, {320, 120}, {320, 120}},
        {300, 20, 24, {320, 120}, {300, 20}},
        {300, 20, 24, {0, 120}, {0, 0}},
    };
    for (const auto &c : cases) {
        image::TBitmap picture(c.width, c.height, c.bitCount, {0x000000, 0x0000FF});
        if (c.bitCount == 8)
            picture.SetPixel(c.result.width() - 1, c.result.height() - 1, 1);
        else if (!c.result.isEmpty())
            picture.SetPixel(c.result.width() - 1, c.result.height() - 1, 0x0000FF);
        const QImage image = ui::toQImage(picture, c.limit);
        EXPECT_EQ(image.size(), c.result)
            << c.width << "x" << c.height << " in " << c.limit.width();
        if (!c.result.isEmpty()) {
            EXPECT_EQ(at(image, c.result.width() - 1, c.result.height() - 1), 0xFF0000u);
        }
    }
}

// Every pixel of an indexed bitmap turns into the colour TBitmap::Pixel gives it: through the
// colour table, an index beyond the table black, whatever the bit depth, the width's last
// partial byte and the order the rows are stored in.
TEST(BitmapImage, IndexedPixelsTakeTheirTableColours)
{
    const struct
    {
        int bitCount;
        int width;
        std::size_t tableSize;
    } cases[] = {{1, 13, 2}, {1, 9, 1}, {4, 7, 16}, {4, 5, 3}, {8, 11, 256}, {8, 6, 5}};
    for (const auto &c : cases) {
        std::vector<std::uint32_t> table;
        for (std::size_t i = 0; i < c.tableSize; ++i)
            table.push_back(std::uint32_t(0x123456u * (i + 1)) & 0xFFFFFFu);
        image::TBitmap picture(c.width, 4, c.bitCount, table);
        const unsigned indices = 1u << c.bitCount;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < c.width; ++x)
                picture.SetPixel(x, y, unsigned(x * 7 + y * 3) % indices);
        image::TBitmap stored;
        const std::vector<std::uint8_t> bytes = picture.SaveToMemory();
        stored.LoadFromMemory(bytes.data(), bytes.size());
        for (const image::TBitmap *bitmap : {&picture, &stored}) {
            const QImage image = ui::toQImage(*bitmap);
            ASSERT_EQ(image.size(), QSize(c.width, 4));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const std::uint32_t bgr = bitmap->Pixel(x, y);
                    const QRgb expected
                        = qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
                    EXPECT_EQ(at(image, x, y), expected & 0xFFFFFFu)
                        << c.bitCount << " bits, " << c.tableSize << " colours, at " << x << ","
                        << y << (bitmap == &stored ? " (stored)" : "");
                }
        }
    }
}
