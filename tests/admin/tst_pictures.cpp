// The off-screen picture and the display buffer: making, painting, saving.
#include "PictureFixture.h"

#include "admin/PcMemDC.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

using namespace orl;
using orl::test::Px;
using orl::test::errorOf;
using orl::test::pixelAt;
using orl::test::setPixel;

namespace {

// Px lists its bytes in memory order, blue first and alpha last, the reverse of qRgb's arguments:
// {255, 0, 0, 255} is blue, while qRgb(255, 0, 0) is red.
const Px kBlue{255, 0, 0, 255};
const Px kRed{0, 0, 255, 255};

// 2 x 2: red on top, blue at the bottom, as a Qt image.
QImage redOverBlue()
{
    QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(0, 0, 255));
    return image;
}

QImage canvas(int w, int h, QRgb colour)
{
    // fill() stores the raw pixel value without converting it. qRgb sets alpha to 255, so the
    // value is already valid in the premultiplied format.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

class TstPictures : public QObject {
    Q_OBJECT
private slots:
    void createRejectsSizesWithoutArea_data();
    void createRejectsSizesWithoutArea();
    void drawDibStateFollowsCreate();
    void fillingFromABitmapMirrorsTheRows();
    void savesTheBitmapByteForByte();
    void saveReplacesAnExistingFile();
    void saveIntoAMissingFolderRaises17();
    void emptyObjectTouchesNoMemory();
    void paintPictureCopiesWithTheRasterOperation();
    void loadPictureBltCoversTheAskedPart();
    void alphaPaintBlendsPremultipliedPixels();
    void memDcKeepsABufferThatFits();
    void memDcDrawCopiesTheWholeBuffer();
};

void TstPictures::createRejectsSizesWithoutArea_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("0 x 0") << 0 << 0;
    QTest::newRow("no width") << 0 << 5;
    QTest::newRow("no height") << 5 << 0;
    QTest::newRow("negative height") << 4 << -3;
    QTest::newRow("negative width") << -4 << 3;
    // At four bytes a pixel this asks for 40000 * 4 * 40000 = 6,400,000,000 bytes, more than 32
    // bits can count.
    QTest::newRow("beyond the size field") << 40000 << 40000;
}

void TstPictures::createRejectsSizesWithoutArea()
{
    QFETCH(int, w);
    QFETCH(int, h);
    PcDibSection p;
    // A good bitmap comes first, so the checks below show that a failed Create also gives up the
    // memory the object already had.
    QVERIFY(p.Create(3, 2));
    QVERIFY(!p.Create(w, h));
    QVERIFY(!p.hDib());
    QVERIFY(!p.DIBSectionBitsPtr());
    QVERIFY(p.hdc().isNull());
    // The header still names the size last asked for.
    QCOMPARE(p.Width(), w);
    QCOMPARE(p.Height(), h);
}

void TstPictures::drawDibStateFollowsCreate()
{
    PcDibSection p;
    // The flag may be set before there is a bitmap and survives a successful Create; a failed
    // Create resets it.
    p.UseDrawDib(true);
    QVERIFY(p.UseDrawDib());
    QVERIFY(p.Create(2, 2));
    QVERIFY(p.UseDrawDib());
    QVERIFY(!p.Create(0, 0));
    QVERIFY(!p.UseDrawDib());

    QVERIFY(p.Create(2, 2));
    p.UseDrawDib(true);
    // ClearUp drops the bits and the flag but leaves the header, so the size and the row length (2
    // pixels * 4 bytes = 8) can still be read.
    p.ClearUp();
    QVERIFY(!p.UseDrawDib());
    QCOMPARE(p.Width(), 2);
    QCOMPARE(p.Height(), 2);
    QCOMPARE(p.BytesPerScanLine(), 8);
    QVERIFY(!p.DIBSectionBitsPtr());
}

void TstPictures::fillingFromABitmapMirrorsTheRows()
{
    PcDibSection p;
    p.CreateFromHBitmap(redOverBlue());
    QCOMPARE(p.Width(), 2);
    QCOMPARE(pixelAt(p, 0, 0), kBlue); // memory row 0 is the bottom row
    QCOMPARE(pixelAt(p, 1, 1), kRed);
    // hdc() is compared as an upright image: the mirroring concerns only the memory rows and is
    // undone in this view.
    QCOMPARE(p.hdc(), redOverBlue());

    // A null image leaves the object without a bitmap, although it held one before the call.
    p.CreateFromHBitmap(QImage());
    QVERIFY(!p.hDib());
}

void TstPictures::savesTheBitmapByteForByte()
{
    PcDibSection p;
    p.CreateFromHBitmap(redOverBlue());
    // Four different values at the bottom right show that the file keeps the byte order and writes
    // the fourth byte as it is.
    setPixel(p, 1, 0, {1, 2, 3, 4});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.bmp"));
    QVERIFY(p.SavePicture(file));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 74 bytes are 14 for the file header, 40 for the info header, 4 for the colour-table entry
    // and 2 rows of 8. The pixels therefore start at offset 58.
    const uchar expected[74] = {
        'B', 'M', 74, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0,           // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0,         // size, width, height, planes, bits
        0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          // compression, image size, resolution
        0, 0, 0, 0, 0, 0, 0, 0,                                   // colours used, important
        0, 0, 0, 0,                                               // colour-table entry
        255, 0, 0, 255, 1, 2, 3, 4,                               // bottom row first
        0, 0, 255, 255, 0, 0, 255, 255,
    };
    // The length is given because the data holds zero bytes, at the first of which a length-less
    // QByteArray would end.
    QCOMPARE(bytes, QByteArray(reinterpret_cast<const char*>(expected), 74));

    // Another reader sees the picture the right way up.
    const QImage back(file);
    QCOMPARE(back.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(back.pixel(0, 1), qRgb(0, 0, 255));
}

void TstPictures::saveReplacesAnExistingFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.bmp"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The old file is longer than the new one, so writing over it without cutting it off would
    // leave 500 bytes instead of 74.
    f.write(QByteArray(500, 'z'));
    f.close();
    PcDibSection p;
    QVERIFY(p.Create(2, 2));
    QVERIFY(p.SavePicture(file));
    QCOMPARE(QFileInfo(file).size(), 74);
}

void TstPictures::saveIntoAMissingFolderRaises17()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("missing"));
    PcDibSection p;
    QVERIFY(p.Create(2, 2));
    try {
        p.SavePicture(folder + QStringLiteral("/x.bmp"));
        // QFAIL returns from the test, so a save that raises nothing cannot slip past the catch
        // block.
        QFAIL("no error raised");
    } catch (const PictureError& e) {
        QCOMPARE(e.number(), 17);
        QCOMPARE(e.description(), QStringLiteral("系统找不到指定的路径。"));
        QCOMPARE(e.source(), QStringLiteral("admin_tst_pictures.cDIBSection"));
    }
    QVERIFY(!QFileInfo::exists(folder));
    // The folder must not be created on the way, and no temporary file may remain beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TstPictures::emptyObjectTouchesNoMemory()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.bmp"));
    PcDibSection full;
    QVERIFY(full.Create(3, 3));
    setPixel(full, 1, 1, {9, 9, 9, 9});

    // An object can lack memory in two ways: round 0 clears a good 4 x 4 bitmap, whose header
    // still names a size, and round 1 fails to create one. Code that looked only at the size would
    // go wrong in round 0.
    for (int round = 0; round < 2; ++round) {
        PcDibSection p;
        if (round == 0) {
            QVERIFY(p.Create(4, 4));
            p.ClearUp();
        } else {
            QVERIFY(!p.Create(0, 4));
        }
        QVERIFY(!p.SavePicture(file));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!p.Clear());
        QVERIFY(!p.RandomiseBits(true));
        QVERIFY(!p.ModifyHLS(1, 2, 1));
        QVERIFY(!p.Lighten(50));
        QVERIFY(!p.Resample(2, 2));
        // The empty object is tried as source and then as destination; the full picture's marked
        // pixel must survive both calls.
        QVERIFY(!PcDibSection::CodeAlphaBlend(full, p, 0, 0, -1, -1, 255));
        QVERIFY(!PcDibSection::CodeAlphaBlend(p, full, 0, 0, -1, -1, 255));
        QCOMPARE(pixelAt(full, 1, 1), (Px{9, 9, 9, 9}));
        QImage target = canvas(4, 4, qRgb(1, 2, 3));
        QPainter painter(&target);
        p.PaintPicture(painter);
        QVERIFY(!p.AlphaPaintPicture(painter));
        painter.end();
        QCOMPARE(target, canvas(4, 4, qRgb(1, 2, 3)));
    }
}

void TstPictures::paintPictureCopiesWithTheRasterOperation()
{
    PcDibSection p;
    p.CreateFromHBitmap(redOverBlue());
    setPixel(p, 0, 0, {0x0f, 0x0f, 0x0f, 0}); // the fourth byte plays no part in a copy

    QImage target = canvas(4, 4, qRgb(0xf0, 0xf0, 0xf0));
    {
        QPainter painter(&target);
        p.PaintPicture(painter, 1, 1);
    }
    // Painted at (1, 1), the picture covers (1, 1) to (2, 2). Memory row 0 is the bottom row, so
    // the pixel set above appears at (1, 2).
    QCOMPARE(target.pixel(1, 1), qRgb(255, 0, 0));
    QCOMPARE(target.pixel(1, 2), qRgb(0x0f, 0x0f, 0x0f));
    QCOMPARE(target.pixel(2, 2), qRgb(0, 0, 255));
    QCOMPARE(target.pixel(3, 3), qRgb(0xf0, 0xf0, 0xf0));

    // OR with the destination, then the same through the bits: the operation is ignored.
    target = canvas(2, 2, qRgb(0x00, 0xf0, 0x00));
    {
        QPainter painter(&target);
        p.PaintPicture(painter, 0, 0, -1, -1, 0, 0, Rop::SrcPaint);
    }
    // Red over green under OR: red 255 | 0 = 255, green 0 | 0xf0 = 0xf0. The plain copy further
    // down gives green 0 instead.
    QCOMPARE(target.pixel(0, 0), qRgb(255, 0xf0, 0));
    p.UseDrawDib(true);
    target = canvas(2, 2, qRgb(0x00, 0xf0, 0x00));
    {
        QPainter painter(&target);
        p.PaintPicture(painter, 0, 0, -1, -1, 0, 0, Rop::SrcPaint);
    }
    QCOMPARE(target.pixel(0, 0), qRgb(255, 0, 0));
}

void TstPictures::loadPictureBltCoversTheAskedPart()
{
    QImage source = canvas(3, 3, qRgb(10, 20, 30));
    source.setPixel(2, 2, qRgb(40, 50, 60));

    PcDibSection p;
    QVERIFY(p.Create(2, 2));
    // An extent of 0 copies nothing, whereas -1 stands for the picture's own size. The pixel keeps
    // the zero it had after Create.
    p.LoadPictureBlt(source, 0, 0, 0, -1);
    QCOMPARE(pixelAt(p, 0, 1), Px{});
    p.LoadPictureBlt(source, 1, 1);
    // Top-left of the picture is memory row 1.
    QCOMPARE(pixelAt(p, 0, 1), (Px{30, 20, 10, 255}));
    QCOMPARE(pixelAt(p, 1, 0), (Px{60, 50, 40, 255}));
    // Beyond the source nothing is copied.
    p.Clear();
    // Only source pixel (2, 2) lies within the 3 x 3 source. It lands top left, and the other
    // pixels keep the zeros from Clear.
    p.LoadPictureBlt(source, 2, 2);
    QCOMPARE(pixelAt(p, 0, 1), (Px{60, 50, 40, 255}));
    QCOMPARE(pixelAt(p, 1, 1), Px{});
    QCOMPARE(pixelAt(p, 0, 0), Px{});
}

void TstPictures::alphaPaintBlendsPremultipliedPixels()
{
    PcDibSection p;
    QVERIFY(p.Create(2, 1));
    // The colour is already multiplied by alpha, hence 128 and not 255. Over white, red gives 128
    // + 255 * 127 / 255 = 255 and green 0 + 127 = 127; the checks allow one step for rounding.
    setPixel(p, 0, 0, {0, 0, 128, 128}); // half-transparent red
    setPixel(p, 1, 0, {0, 0, 0, 0});     // fully transparent

    QImage target = canvas(2, 1, qRgb(255, 255, 255));
    {
        QPainter painter(&target);
        QVERIFY(p.AlphaPaintPicture(painter));
    }
    QVERIFY(qAbs(qRed(target.pixel(0, 0)) - 255) <= 1);
    QVERIFY(qAbs(qGreen(target.pixel(0, 0)) - 127) <= 1);
    QCOMPARE(target.pixel(1, 0), qRgb(255, 255, 255));

    target = canvas(2, 1, qRgb(255, 255, 255));
    {
        QPainter painter(&target);
        // A constant alpha of 0 counts as success although nothing becomes visible. The next call
        // fails because columns 1 and 2 are asked of a picture that has only 0 and 1.
        QVERIFY(p.AlphaPaintPicture(painter, 0, 0, -1, -1, 0, 0, 0));
        // A source rectangle leaving the picture draws nothing at all.
        QVERIFY(!p.AlphaPaintPicture(painter, 0, 0, 2, 1, 1, 0));
    }
    QCOMPARE(target, canvas(2, 1, qRgb(255, 255, 255)));
}

void TstPictures::memDcKeepsABufferThatFits()
{
    PcMemDC m;
    QPaintDevice* first = m.hdc(100, 50);
    QVERIFY(first);
    auto* pixmap = static_cast<QPixmap*>(first);
    pixmap->fill(Qt::red);
    // The key changes whenever the pixmap's content is altered, so it is taken after the fill; an
    // equal key later means nobody redrew the buffer.
    const qint64 key = pixmap->cacheKey();

    QCOMPARE(m.hdc(80, 40), first);
    QCOMPARE(pixmap->cacheKey(), key); // kept, drawing and all
    QCOMPARE(m.bufferWidth(), 100);
    QCOMPARE(m.bufferHeight(), 50);

    auto* remade = static_cast<QPixmap*>(m.hdc(120, 40));
    QVERIFY(remade);
    // The key is compared, not the address, because a new buffer may sit where the old one was.
    // From here on the earlier pointers are not used.
    QVERIFY(remade->cacheKey() != key);
    QCOMPARE(remade->size(), QSize(120, 40)); // exactly the asked size: lower than before
    QCOMPARE(m.bufferWidth(), 120);
    QCOMPARE(m.bufferHeight(), 40);

    // A request without area drops the buffer, so the reported size falls back to 0 x 0.
    QVERIFY(!m.hdc(130, 0));
    QCOMPARE(m.bufferWidth(), 0);
    QCOMPARE(m.bufferHeight(), 0);
}

void TstPictures::memDcDrawCopiesTheWholeBuffer()
{
    PcMemDC m;
    QImage target = canvas(5, 5, qRgb(0, 0, 0));
    {
        QPainter painter(&target);
        m.Draw(painter); // no buffer: nothing
    }
    QCOMPARE(target, canvas(5, 5, qRgb(0, 0, 0)));

    auto* pixmap = static_cast<QPixmap*>(m.hdc(3, 2));
    pixmap->fill(QColor(10, 20, 30));
    {
        QPainter painter(&target);
        // Zero extents ask for the whole 3 x 2 buffer, and the last two arguments place it at (1,
        // 2): columns 1 to 3, rows 2 to 3.
        m.Draw(painter, 0, 0, 0, 0, 1, 2);
    }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
            QCOMPARE(target.pixel(x, y), inside ? qRgb(10, 20, 30) : qRgb(0, 0, 0));
        }
}

QTEST_MAIN(TstPictures)
#include "tst_pictures.moc"
