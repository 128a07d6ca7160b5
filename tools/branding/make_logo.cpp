// Draws the Kestrel logo: a white kestrel hovering with spread, pointed wings and a fanned
// tail, on a diagonal gradient of the accent blue. Written as PNG, 512 × 512 unless a size is
// given: the drawing is scaled, not the pixels, so the small icon sizes stay sharp.
//   make_logo [OUT.png] [SIZE]
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cstdio>

namespace {

QPainterPath wing(bool left) {
    // Drawn for the right wing; the left one is its mirror image about x = 256.
    QPainterPath path;
    path.moveTo(262, 206);
    path.cubicTo(322, 178, 400, 132, 476, 112); // leading edge up to the pointed tip
    path.cubicTo(448, 140, 412, 168, 380, 188); // outer trailing edge, primaries
    path.cubicTo(392, 190, 398, 190, 404, 189);
    path.cubicTo(360, 222, 314, 250, 266, 268); // inner trailing edge back to the body
    path.closeSubpath();
    if (left) {
        path = QTransform(-1, 0, 0, 1, 512, 0).map(path);
    }
    return path;
}

QPainterPath bird() {
    QPainterPath body;
    body.addEllipse(QPointF(256, 246), 33, 80);
    QPainterPath head;
    head.addEllipse(QPointF(256, 174), 26, 27);
    QPainterPath neck;
    neck.moveTo(234, 178);
    neck.lineTo(278, 178);
    neck.cubicTo(282, 196, 288, 206, 289, 222);
    neck.lineTo(223, 222);
    neck.cubicTo(224, 206, 230, 196, 234, 178);
    neck.closeSubpath();
    QPainterPath tail;
    tail.moveTo(238, 300);
    tail.cubicTo(232, 350, 222, 392, 214, 424);
    tail.quadTo(256, 432, 298, 424);
    tail.cubicTo(290, 392, 280, 350, 274, 300);
    tail.closeSubpath();
    const QPainterPath whole =
        body.united(head).united(neck).united(tail).united(wing(false)).united(wing(true));
    // Centred in the circle the logo is shown in, with room to spare at the wing tips.
    const QPointF centre = whole.boundingRect().center();
    QTransform fit;
    fit.translate(256, 256);
    fit.scale(0.8, 0.8);
    fit.translate(-centre.x(), -centre.y());
    return fit.map(whole);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("logo-final.png");
    const int size = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 512;
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "size must be between 1 and 4096 pixels\n");
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn on a 512 × 512 canvas.
    painter.scale(size / 512.0, size / 512.0);
    const QRectF canvas(0, 0, 512, 512);

    QLinearGradient sky(QPointF(0, 0), QPointF(512, 512));
    sky.setColorAt(0.0, QColor(0x4C, 0x8D, 0xFF));
    sky.setColorAt(0.55, QColor(0x1B, 0x5F, 0xEE));
    sky.setColorAt(1.0, QColor(0x0E, 0x3A, 0xA8));
    painter.fillRect(canvas, sky);

    // A soft glow behind the bird.
    QRadialGradient glow(QPointF(256, 240), 220);
    glow.setColorAt(0.0, QColor(255, 255, 255, 60));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(canvas, glow);

    const QPainterPath shape = bird();
    painter.save();
    painter.translate(0, 10);
    painter.fillPath(shape, QColor(6, 24, 80, 70));
    painter.restore();
    QLinearGradient feathers(QPointF(256, 110), QPointF(256, 420));
    feathers.setColorAt(0.0, QColor(255, 255, 255));
    feathers.setColorAt(1.0, QColor(0xE4, 0xEC, 0xFF));
    painter.fillPath(shape, feathers);

    // The tail's dark tip band, the kestrel's mark.
    QPainterPath band;
    band.addRect(QRectF(160, 0.8 * (404 - 268) + 256, 192, 7));
    painter.fillPath(band.intersected(shape), QColor(0x1B, 0x5F, 0xEE, 150));
    painter.end();

    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
