// The serial ports an instrument may be on: the existing /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM*.
#pragma once

#include <string>
#include <vector>

// Paths of the serial-port devices in `folder` ("/dev"), in natural name order.
std::vector<std::string> serial_ports(const std::string& folder = "/dev");
