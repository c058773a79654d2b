// The 3D CIELab view on a real OpenGL window: it paints the standard, two samples and the
// tolerance body, the left button rotates the camera and the wheel zooms.
#include "../diagram_fixture.h"
#include "../process_state.h"

#include "collections/document.h"
#include "views/lab3d_view_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

void send_mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

TEST(Lab3dView, PaintsTheSceneRotatesAndZooms)
{
    if (!lab3d_view_supported())
        GTEST_SKIP() << "no display for OpenGL windows (run under xvfb-run)";
    ScopedColourState colour{true};
    ScopedSettings settings_guard;
    Document doc;
    ScopedLogCapture log;
    SpectrumRecord* standard = add_coloured(doc.collections(), MeasurementKind::Standard, u"Std", {50, 20, 10});
    SpectrumRecord* sample = add_coloured(doc.collections(), MeasurementKind::Sample, u"Smp", {52, 25, 6});
    ASSERT_TRUE(standard && sample);
    doc.collections().set_current_standard(standard);
    doc.collections().selection_add(sample);
    doc.collections().set_current_sample(sample);

    Lab3dView view(doc);
    view.resize(480, 360);
    view.show();
    QElapsedTimer clock;
    clock.start();
    while (!view.isValid() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(view.has_context()) << log.text();
    EXPECT_TRUE(log.contains("OpenGL: ")) << "the OpenGL version is logged";
    const QImage image = view.grabFramebuffer();
    if (const char* dir = std::getenv("TINTRACK_VIEW_PNG_DIR"))
        image.save(QString::fromUtf8(dir) + "/lab3d.png");
    ASSERT_FALSE(image.isNull());
    // White ground with the axes, the markers and the grey tolerance body on it.
    int white = 0, grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            white += (p & 0xFFFFFF) == 0xFFFFFF;
            grey += qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 0x60 && qRed(p) < 0xF0;
        }
    EXPECT_GT(white, image.width() * image.height() / 2);
    EXPECT_LT(white, image.width() * image.height());
    EXPECT_GT(grey, 20);

    const double azimuth = view.camera().azimuth, elevation = view.camera().elevation;
    send_mouse(view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    send_mouse(view, QEvent::MouseMove, {150, 80}, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(view.camera().azimuth, azimuth - 50 * kPi / 500, 1e-12);
    EXPECT_NEAR(view.camera().elevation, elevation - 20 * kPi / 500, 1e-12);
    send_mouse(view, QEvent::MouseButtonRelease, {150, 80}, Qt::LeftButton, Qt::NoButton);
    // A rotated camera paints another picture.
    EXPECT_NE(view.grabFramebuffer(), image);

    QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_NEAR(view.camera().zoom, 0.1, 1e-12);
}

} // namespace
