#include "display/lab_scene.h"

#include "base/encoding.h"
#include "colour/delta_e.h"
#include "colour/display_colour.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kAxisHalf = 141.0;
constexpr double kAxisLightness = 70.0;
constexpr double kMidGrey = 70.5;  // the lightness at the centre without a standard

Vec3 normalised(const Vec3& v)
{
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return n > 0.0 ? Vec3{v[0] / n, v[1] / n, v[2] / n} : v;
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Scene position of a CIELab difference.
Vec3 scene_point(double dL, double da, double db)
{
    return {da, dL, -db};
}

void subdivide(const Vec3& a, const Vec3& b, const Vec3& c, int depth, std::vector<Vec3>& out)
{
    if (depth == 0) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    const auto mid = [](const Vec3& p, const Vec3& q) {
        return normalised({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
    };
    const Vec3 ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    subdivide(a, ab, ca, depth - 1, out);
    subdivide(ab, b, bc, depth - 1, out);
    subdivide(ca, bc, c, depth - 1, out);
    subdivide(ab, bc, ca, depth - 1, out);
}

std::string marker_label(const SpectrumRecord& s)
{
    if (!s.header.owner)
        return "  ";
    return "  " + utf16_to_cp1251(name_view(s.header.owner->header.name));
}

} // namespace

void camera_rotate(Camera3d& camera, int dx, int dy)
{
    camera.azimuth = std::fmod(camera.azimuth - dx * kPi / 500.0, 2.0 * kPi);
    camera.elevation = std::clamp(camera.elevation + dy * kPi / 500.0, -kPi / 2, kPi / 2);
}

void camera_pan(Camera3d& camera, int dx, int dy, int window_height)
{
    if (window_height <= 0)
        return;
    const Vec3 eye = camera_eye(camera), up = camera_up(camera);
    const Vec3 forward = normalised({camera.pan[0] - eye[0], camera.pan[1] - eye[1], camera.pan[2] - eye[2]});
    const Vec3 right = normalised(cross(forward, up));
    const double per_pixel = 2.0 * camera.distance * std::tan(kPi / 8) / window_height;
    // The scene follows the pointer: the point looked at moves the other way.
    for (int i = 0; i < 3; ++i)
        camera.pan[i] += (-dx * right[i] + dy * up[i]) * per_pixel;
}

void camera_wheel(Camera3d& camera, int wheel_delta)
{
    camera.zoom = std::clamp(camera.zoom + 0.05 * wheel_delta / 120.0, 0.0, 3.0);
}

Vec3 camera_eye(const Camera3d& c)
{
    const double ce = std::cos(c.elevation);
    return {c.pan[0] + c.distance * ce * std::cos(c.azimuth), c.pan[1] + c.distance * std::sin(c.elevation),
            c.pan[2] + c.distance * ce * std::sin(c.azimuth)};
}

Vec3 camera_up(const Camera3d& c)
{
    const double se = std::sin(c.elevation);
    return {-se * std::cos(c.azimuth), std::cos(c.elevation), -se * std::sin(c.azimuth)};
}

double camera_scale(const Camera3d& camera)
{
    return std::pow(10.0, std::clamp(camera.zoom, 0.0, 3.0));
}

std::vector<Vec3> unit_icosphere(int subdivisions)
{
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::array<Vec3, 12> v{{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}}};
    for (Vec3& p : v)
        p = normalised(p);
    constexpr int kFaces[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11},
                                   {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                   {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9},
                                   {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    std::vector<Vec3> out;
    const int depth = std::clamp(subdivisions, 0, 6);
    out.reserve(60u << (2 * depth));
    for (const auto& f : kFaces)
        subdivide(v[f[0]], v[f[1]], v[f[2]], depth, out);
    return out;
}

std::vector<Vec3> tolerance_body(const DiagramTolerance& tolerance, const Lab& standard, const ColourConditions& cc)
{
    if (tolerance.form == ToleranceForm::None)
        return {};
    std::vector<Vec3> body = unit_icosphere(3);
    if (tolerance.form == ToleranceForm::Eab) {
        for (Vec3& p : body)
            p = scene_point(p[1] * tolerance.value, p[0] * tolerance.value, -p[2] * tolerance.value);
        return body;
    }
    if (const DeltaEFunction delta_e = diagram_delta_e(tolerance)) {
        // No closed form: each vertex goes out along its direction to where ΔE reaches the tolerance.
        // The triangles share their vertices (bit for bit), so each direction is traced once.
        std::map<Vec3, double> reach;
        for (Vec3& p : body) {
            auto [at, fresh] = reach.try_emplace(p, 0.0);
            if (fresh)
                at->second = delta_e_reach(standard, p[1], p[0], -p[2], tolerance.value, delta_e);
            const double r = at->second;
            if (!std::isfinite(r))
                return {};
            p = scene_point(p[1] * r, p[0] * r, -p[2] * r);
        }
        return body;
    }
    const CmcWeights w = cmc_weights(standard);
    const double t = tolerance.value * cc.cmc_tolerance_factor;
    const double al = w.sl * tolerance.cmc_l * t, ac = w.sc * tolerance.cmc_c * t, ah = w.sh * t;
    const double h = std::atan2(standard.b, standard.a);
    const double ch = std::cos(h), sh = std::sin(h);
    for (Vec3& p : body) {
        // Unit sphere axes: x along the chroma, z across it (hue), y the lightness.
        const double u = p[0] * ac, v = p[2] * ah;
        p = scene_point(p[1] * al, ch * u - sh * v, sh * u + ch * v);
    }
    return body;
}

LabScene lab_scene(const SpectrumRecord* standard, SpectrumRecord* sample, NodeRange<SpectrumRecord> selection,
                   const ColourConditions& cc, double zoom)
{
    LabScene scene;
    Lab origin{kMidGrey, 0.0, 0.0};
    Lab standard_lab{};
    scene.has_standard = standard && diagram_lab(standard, standard_lab, cc);
    if (scene.has_standard)
        origin = standard_lab;
    scene.marker_size = 5.0 / std::pow(10.0, std::clamp(zoom, 0.0, 3.0));

    // The a* and b* axes of CIELab space at L* = 70, in the scene's frame.
    const Lab ends[4] = {{kAxisLightness, -kAxisHalf, 0}, {kAxisLightness, kAxisHalf, 0},
                         {kAxisLightness, 0, -kAxisHalf}, {kAxisLightness, 0, kAxisHalf}};
    for (int i = 0; i < 4; ++i) {
        scene.axis_ends[i] = scene_point(ends[i].L - origin.L, ends[i].a - origin.a, ends[i].b - origin.b);
        scene.axis_colours[i] = lab_pseudo_colour(&ends[i]);
    }

    for (SpectrumRecord* s : diagram_spectra(scene.has_standard ? standard : nullptr, sample, selection)) {
        Lab lab;
        if (!diagram_lab(s, lab, cc))
            continue;
        scene.markers.push_back({scene_point(lab.L - origin.L, lab.a - origin.a, lab.b - origin.b),
                                 lab_pseudo_colour(&lab), marker_label(*s), false});
    }
    if (scene.has_standard) {
        scene.markers.push_back({{0.0, 0.0, 0.0}, lab_pseudo_colour(&standard_lab), marker_label(*standard), true});
        scene.tolerance = tolerance_body(diagram_tolerance(standard->header.owner, cc), standard_lab, cc);
    }
    return scene;
}
