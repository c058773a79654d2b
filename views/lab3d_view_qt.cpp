/*
 * Renders the CIELab scene in a fixed-function OpenGL context and paints the marker labels over it
 * with QPainter. Each paintGL asks lab_scene for axes, markers and tolerance triangles from the
 * current standard, sample, selection, conditions and camera zoom, then draws the axes, the solid
 * markers and the translucent tolerance body. It then projects each marker to window coordinates
 * with gluProject and paints its label. Mouse drags and the wheel change camera_ and ask for a
 * repaint; nothing is drawn when initializeGL found no valid context.
 */
#include "views/lab3d_view_qt.h"

#include "base/encoding.h"
#include "base/log.h"
#include "collections/document.h"
#include "views/graph_paint_qt.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

void vertex(const Vec3& v)
{
    glVertex3d(v[0], v[1], v[2]);
}

// A small solid octahedron of half-size `r` around `c`.
void marker(const Vec3& c, double r)
{
    // The six tips lie at ± r along each axis from the centre.
    const Vec3 tips[6] = {{c[0] + r, c[1], c[2]}, {c[0] - r, c[1], c[2]}, {c[0], c[1] + r, c[2]},
                          {c[0], c[1] - r, c[2]}, {c[0], c[1], c[2] + r}, {c[0], c[1], c[2] - r}};
    // Eight faces: four meet at the +z tip (index 4), four at the −z tip (index 5).
    constexpr int kFaces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                  {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    glBegin(GL_TRIANGLES);
    for (const auto& f : kFaces)
        for (int i : f)
            vertex(tips[i]);
    glEnd();
}

} // namespace

Lab3dView::Lab3dView(Document& doc, QWidget* parent) : QOpenGLWidget(parent), doc_(doc)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // A 2.1 compatibility profile keeps glBegin and the GLU matrix calls available; the 24-bit
    // depth buffer serves the depth test.
    format.setVersion(2, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(format);
    setFocusPolicy(Qt::ClickFocus);
}

void Lab3dView::initializeGL()
{
    // context_ok_ gates resizeGL and paintGL, so neither calls GL without a valid context.
    context_ok_ = context() && context()->isValid();
    if (!context_ok_) {
        log_printf("OpenGL: ChoosePixelFormat() failed: Cannot find a suitable pixel format.\n");
        return;
    }
    if (const auto* version = glGetString(GL_VERSION))
        log_printf("OpenGL: %s\n", reinterpret_cast<const char*>(version));
    set_projection(width(), height());
}

void Lab3dView::set_projection(int w, int h)
{
    const qreal ratio = devicePixelRatio();
    // The viewport is in device pixels: a 400-pixel-wide view at ratio 2 gets 800.
    glViewport(0, 0, static_cast<GLint>(w * ratio), static_cast<GLint>(h * ratio));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero height falls back to an aspect of 1; the near and far planes are 1 and 1200.
    gluPerspective(45.0, h > 0 ? static_cast<double>(w) / h : 1.0, 1.0, 1200.0);
    // Leaves the modelview matrix current for paintGL's glLoadIdentity.
    glMatrixMode(GL_MODELVIEW);
}

void Lab3dView::resizeGL(int w, int h)
{
    if (context_ok_)
        set_projection(w, h);
}

void Lab3dView::paintGL()
{
    if (!context_ok_)
        return;
    const Collections& c = doc_.collections();
    const LabScene scene =
        lab_scene(c.current_standard(), c.current_sample(), c.selection(), doc_.conditions(), camera_.zoom);

    // QPainter leaves its own state behind after the labels: set everything each frame.
    set_projection(width(), height());
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glLoadIdentity();
    const Vec3 eye = camera_eye(camera_), up = camera_up(camera_);
    gluLookAt(eye[0], eye[1], eye[2], camera_.pan[0], camera_.pan[1], camera_.pan[2], up[0], up[1], up[2]);
    const double k = camera_scale(camera_);
    glScaled(k, k, k);

    glLineWidth(2.0f);
    glBegin(GL_LINES);
    // Four vertices under GL_LINES make two segments, each vertex with its own colour blended
    // along the line by smooth shading.
    for (int i = 0; i < 4; ++i) {
        glColor3d(scene.axis_colours[i][0], scene.axis_colours[i][1], scene.axis_colours[i][2]);
        vertex(scene.axis_ends[i]);
    }
    glEnd();
    glLineWidth(1.0f);

    for (const SceneMarker& m : scene.markers) {
        glColor3d(m.colour[0], m.colour[1], m.colour[2]);
        marker(m.at, scene.marker_size);
    }

    // The tolerance is drawn after the markers, blended, with depth writes off so it covers
    // nothing behind it; both are restored afterwards.
    if (!scene.tolerance.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glColor4d(0.5, 0.5, 0.5, 0.5);
        glBegin(GL_TRIANGLES);
        for (const Vec3& v : scene.tolerance)
            vertex(v);
        glEnd();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Where each label goes on the window, then the labels drawn over the scene.
    GLdouble model[16], projection[16];
    GLint viewport[4];
    // Read after the camera transform and scale, so the projected label points match the drawn
    // markers.
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<std::pair<QPointF, QString>> labels;
    const qreal ratio = devicePixelRatio();
    for (const SceneMarker& m : scene.markers) {
        GLdouble x, y, z;
        // Only points with depth strictly between the near and far planes get a label.
        if (gluProject(m.at[0], m.at[1], m.at[2], model, projection, viewport, &x, &y, &z) == GL_TRUE && z > 0.0 &&
            z < 1.0)
            labels.emplace_back(QPointF(x / ratio, height() - y / ratio), qt_text(cp1251_to_utf16(m.label)));
    }
    // Depth testing is turned off before QPainter draws the labels over the frame.
    glDisable(GL_DEPTH_TEST);
    QPainter painter(this);
    painter.setFont(graph_font());
    painter.setPen(Qt::black);
    for (const auto& [at, text] : labels)
        painter.drawText(at, text);
}

void Lab3dView::mousePressEvent(QMouseEvent* event)
{
    // Storing the press point makes the first move's delta start from the press.
    last_ = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
}

void Lab3dView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int dx = at.x() - last_.x(), dy = at.y() - last_.y();
    last_ = at;
    if (event->buttons() & Qt::LeftButton)
        camera_rotate(camera_, dx, dy);
    else if (event->buttons() & Qt::RightButton)
        camera_pan(camera_, dx, dy, height());
    else
        return;
    update();
}

void Lab3dView::wheelEvent(QWheelEvent* event)
{
    camera_wheel(camera_, event->angleDelta().y());
    event->accept();
    update();
}

bool lab3d_view_supported()
{
    // These platforms draw widgets without OpenGL: a QOpenGLWidget there renders nothing and
    // its first flush crashes inside Qt.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QWidget* create_lab3d_view(Document& doc, QWidget* parent)
{
    if (lab3d_view_supported())
        return new Lab3dView(doc, parent);
    // Logs the same message as a failed context and returns a plain widget that fills its own
    // background.
    log_printf("OpenGL: ChoosePixelFormat() failed: Cannot find a suitable pixel format.\n");
    auto* empty = new QWidget(parent);
    empty->setAutoFillBackground(true);
    return empty;
}
