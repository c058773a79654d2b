// The 3D CIELab view without OpenGL: the camera (angles, distance, pan, zoom) and how the mouse
// moves it, and the scene — the a* and b* axes with their colours, one marker per spectrum and the
// standard's tolerance body as triangles. Scene coordinates are x = a*, y = L*, z = -b*, with the
// standard at the origin (without one, L* = 70.5 is).
#pragma once

#include "collections/node_list.h"
#include "colour/colour_conditions.h"
#include "display/diagram_content.h"

#include <array>
#include <numbers>
#include <string>
#include <vector>

using Vec3 = std::array<double, 3>;

struct Camera3d {
    double azimuth = -std::numbers::pi / 4;
    double elevation = std::numbers::pi / 4;
    double distance = 360.0;
    Vec3 pan{0.0, 0.0, 0.0};  // the point looked at
    double zoom = 0.0;        // the scene is scaled by 10 to this
};

// Left drag: azimuth down by dx * π/500 (kept within ±2π), elevation up by dy * π/500 (±π/2).
void camera_rotate(Camera3d& camera, int dx, int dy);
// Right drag: the point looked at moves in the view plane, 2 * distance * tan(π/8) per window height.
void camera_pan(Camera3d& camera, int dx, int dy, int window_height);
// Wheel: zoom exponent by 0.05 per notch of 120, clamped to 0..3.
void camera_wheel(Camera3d& camera, int wheel_delta);
// Eye position and up direction for gluLookAt (the up direction stays valid at ±π/2).
Vec3 camera_eye(const Camera3d& camera);
Vec3 camera_up(const Camera3d& camera);
// The scale factor 10^zoom.
double camera_scale(const Camera3d& camera);

// Triangles (three vertices each) of the regular icosahedron in the unit sphere, each face split
// `subdivisions` times into four with the new vertices pushed out to the sphere: 20 * 4^n triangles.
std::vector<Vec3> unit_icosphere(int subdivisions);

struct SceneMarker {
    Vec3 at;
    std::array<double, 3> colour;  // 0..1 RGB, the pseudo-colour of its CIELab
    std::string label;              // "  name" in code page 1251
    bool standard;
};

struct LabScene {
    bool has_standard = false;
    std::array<Vec3, 4> axis_ends{};                      // a- a+ b- b+
    std::array<std::array<double, 3>, 4> axis_colours{};  // the pseudo-colour at each end
    std::vector<SceneMarker> markers;
    std::vector<Vec3> tolerance;  // triangles of the tolerance body; empty for none
    double marker_size = 5.0;     // 5 / scale: markers keep their size on screen
};
LabScene lab_scene(const SpectrumRecord* standard, SpectrumRecord* sample, NodeRange<SpectrumRecord> selection,
                   const ColourConditions& cc, double zoom);

// The tolerance body around the origin for a standard's colour: the icosphere (three subdivisions)
// stretched to the ΔE CMC semi-axes and turned by the standard's hue, or a sphere of the ΔE*ab
// tolerance; empty for no tolerance.
std::vector<Vec3> tolerance_body(const DiagramTolerance& tolerance, const Lab& standard, const ColourConditions& cc);
