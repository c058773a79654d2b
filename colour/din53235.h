// DIN 53235 deviation of a colour from its standard depth of shade (1/1, 1/3, 1/9, 1/25, 1/200).
#pragma once

// Deviation B from X, Y, Z (scale Y = 1) and the depth code 1, 3, 9, 25 or 200; not a number for
// any other code or when X + Y + Z is 0.
double din53235_deviation(double X, double Y, double Z, int depth_code);
