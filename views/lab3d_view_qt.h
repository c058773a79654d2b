// The 3D CIELab view ("3D Lab"): the selected spectra as markers around the current standard and
// its tolerance body, drawn with OpenGL 1.1 and GLU in a compatibility context. Left drag rotates,
// right drag pans, the wheel zooms.
#pragma once

#include "display/lab_scene.h"

#include <QOpenGLWidget>
#include <QPoint>

class Document;

class Lab3dView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit Lab3dView(Document& doc, QWidget* parent = nullptr);
    const Camera3d& camera() const { return camera_; }
    // False when no OpenGL context could be had (logged; the view stays empty).
    bool has_context() const { return context_ok_; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void set_projection(int width, int height);

    Document& doc_;
    Camera3d camera_;
    QPoint last_;
    bool context_ok_ = false;
};

// Whether this platform can show an OpenGL widget (not the offscreen and minimal platforms).
bool lab3d_view_supported();
// Makes the view for the tab row; where OpenGL widgets cannot be shown, an empty widget (logged).
QWidget* create_lab3d_view(Document& doc, QWidget* parent);
