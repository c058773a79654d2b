// Which driver files the program trusts: those signed with the build's own key or with a key
// the lab installed as a file of hexadecimal in "driver-keys" under the settings folder.
#pragma once

#include "device/driver_image.h"
#include "device/driver_signature.h"

#include <string>
#include <vector>

// "<config folder>/driver-keys".
std::string driver_keys_folder();
// The build's key, then every readable key file of the keys folder (name order); files that do
// not hold one key in hexadecimal are skipped with a log line.
std::vector<DriverPublicKey> trusted_driver_keys();

struct DriverFileCheck {
    SignatureCheck signature;
    int system_error = 0;  // errno when the file could not be opened or read; the check is then not made
    DriverImage image;     // the bytes checked: load these, never the path again
};
// Reads the file at `path` once and checks the signature of what was read against `trusted`.
DriverFileCheck driver_file_check(const std::string& path, const std::vector<DriverPublicKey>& trusted);
