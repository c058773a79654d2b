// DIN 53235: the standard depth is described per depth by a polynomial in the hue of the colour's
// chromaticity around the point (0.3138, 0.331), given at hue nodes; B measures how far the colour's
// distance from that point, scaled by its luminance, lies from the standard depth.
#include "colour/din53235.h"

#include "colour/colour_types.h"

#include <cmath>
#include <numbers>
#include <span>

namespace {

struct DepthNode {
    double hue;             // degrees
    double c0, c1, c2, c3;  // F = c0 + c1·t + c2·t² + c3·t³, t = (θ − hue)/100
};

struct DepthTable {
    int code;
    double b0;
    std::span<const DepthNode> nodes;
};

constexpr DepthNode kDepth1[] = {
    {0, 2.25, 1.85034, 8.68115, -11.6328},     {60, 3.973, 1.51213, -6.23596, 3.89874},
    {156, 3.127, -1.21851, 5.39038, -8.91809}, {224, 1.987, -4.00696, -47.8125, 284.023},
    {240, 1.285, 7.42688, -17.5547, 8.95508},  {268, 2.185, 0.822426, 0.741241, -2.73209},
    {340, 2.142, -1.032, 8.05627, -0.828125},  {360, 2.25, 1.85034, 8.68115, -11.6328},
};
constexpr DepthNode kDepth3[] = {
    {0, 2.04, 1.80164, 9.15625, -12.6865},     {52, 3.669, 1.4459, -3.59046, 2.00006},
    {140, 3.524, 1.21893, -8.80359, 7.20239},  {196, 2.71, -0.562195, -9.45264, 1.99219},
    {236, 1.101, -4.18735, 16.9717, 118.672},  {252, 1.351, 7.98462, -9.83203, -14.2773},
    {276, 2.504, 1.54935, -3.91061, 1.62125},  {340, 2.319, -2.57889, -4.03809, 50.0312},
    {360, 2.04, 1.80164, 9.15625, -12.6865},
};
constexpr DepthNode kDepth9[] = {
    {0, 2.345, -0.634155, 11.2192, -7.88379},  {52, 3.94, 2.4057, -4.96634, 2.47712},
    {148, 3.864, -1.28906, 1.00537, -3.8938},  {224, 1.756, -4.93951, -20.8896, 188.117},
    {244, 1.438, 5.80115, -1.0498, -12.9629},  {280, 2.785, 1.67851, -3.35052, 1.46381},
    {336, 2.932, -1.5271, -15.6045, 49.1836},  {360, 2.345, -0.634155, 11.2192, -7.88379},
};
constexpr DepthNode kDepth25[] = {
    {0, 2.36, -3.05167, 11.0864, 30.0801},     {28, 3.035, 8.93835, -15.2949, -9.64844},
    {56, 4.1268, -0.28082, 5.0835, -1.5742},   {96, 4.7271, 2.57528, -6.64651, 2.61005},
    {148, 4.636, -2.0872, 0.12793, -3.27197},  {224, 1.6873, -5.801, 28.7262, 27.2941},
    {244, 1.8945, 6.0961, -8.30859, 2.31348},  {292, 3.1622, 0.66899, -3.24585, 0.796387},
    {360, 2.36, -3.05167, 11.0864, 30.0801},
};
constexpr DepthNode kDepth200[] = {
    {0, 5.68, -9.19458, -19.9785, 95.9844},    {28, 3.646, -0.990845, 12.063, -1.34961},
    {80, 6.203, 14.1318, -49.8843, 56.0981},   {120, 7.464, -1.57855, 1.25879, -4.22656},
    {208, 4.17, -8.99036, 23.0088, 15.7344},   {232, 3.555, 4.26904, 215.078, -723.844},
    {248, 6.779, 10.6932, -40.9404, 58.8066},  {280, 7.935, -0.109528, 0.637939, -5.00452},
    {360, 5.68, -9.19458, -19.9785, 95.9844},
};

constexpr DepthTable kDepths[] = {
    {1, 19.0, kDepth1}, {3, 29.0, kDepth3}, {9, 41.0, kDepth9}, {25, 56.0, kDepth25}, {200, 73.0, kDepth200},
};

// The node whose hue is nearest to θ; the first of equal distances.
const DepthNode& nearest_node(std::span<const DepthNode> nodes, double theta)
{
    const DepthNode* best = &nodes[0];
    for (const DepthNode& n : nodes)
        if (std::fabs(theta - n.hue) < std::fabs(theta - best->hue))
            best = &n;
    return *best;
}

} // namespace

double din53235_deviation(double X, double Y, double Z, int depth_code)
{
    const DepthTable* table = nullptr;
    for (const DepthTable& t : kDepths)
        if (t.code == depth_code)
            table = &t;
    const double sum = X + Y + Z;
    if (!table || sum == 0.0)
        return kNotAvailable;
    const double xp = X / sum - 0.3138;
    const double yp = Y / sum - 0.331;
    const double rho = std::sqrt(xp * xp + yp * yp);
    double theta = std::atan2(yp, xp) * (180.0 / std::numbers::pi);
    if (theta < 0.0)
        theta += 360.0;
    const DepthNode& n = nearest_node(table->nodes, theta);
    const double t = (theta - n.hue) / 100.0;
    const double f = n.c0 + n.c1 * t + n.c2 * t * t + n.c3 * t * t * t;
    return finite_or_not_available((10.0 * rho * f - 10.0) * std::sqrt(100.0 * Y) + table->b0);
}
