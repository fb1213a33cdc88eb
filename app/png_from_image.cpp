// Build-time helper: reads an image that Qt can load (the program's XPM icon)
// and writes it as a 32-bit RGBA PNG, for the freedesktop icon theme.
//
//   jiajian_png_from_image INPUT OUTPUT.png WIDTHxHEIGHT
//
// The size is what the icon theme folder promises (32x32/apps/...); an input
// of any other size is refused rather than written under a wrong folder.

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: jiajian_png_from_image INPUT OUTPUT.png WIDTHxHEIGHT\n", stderr);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QStringList size = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
    bool width_ok = false;
    bool height_ok = false;
    const int width = size.size() == 2 ? size[0].toInt(&width_ok) : 0;
    const int height = size.size() == 2 ? size[1].toInt(&height_ok) : 0;
    if (!width_ok || !height_ok || width <= 0 || height <= 0) {
        std::fprintf(stderr, "jiajian_png_from_image: bad size \"%s\", want WIDTHxHEIGHT\n", argv[3]);
        return 2;
    }

    const QImage image(input);
    if (image.isNull()) {
        std::fprintf(stderr, "jiajian_png_from_image: cannot read an image from %s\n", argv[1]);
        return 1;
    }
    if (image.width() != width || image.height() != height) {
        std::fprintf(stderr, "jiajian_png_from_image: %s is %dx%d, not %dx%d\n", argv[1], image.width(),
                     image.height(), width, height);
        return 1;
    }
    // Non-premultiplied ARGB is written as plain RGBA, whatever the XPM's
    // palette was, so every desktop reads the same pixels.
    if (!image.convertToFormat(QImage::Format_ARGB32).save(output, "PNG")) {
        std::fprintf(stderr, "jiajian_png_from_image: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
