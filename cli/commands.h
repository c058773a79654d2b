// Commands of tintrack-cli. Each takes the arguments after its name and returns the exit code:
// 0 success, 1 a check failed, 2 bad arguments or unreadable input.
#pragma once

int cli_colour(int argc, char** argv);
int cli_delta(int argc, char** argv);
int cli_indices(int argc, char** argv);
int cli_drivers(int argc, char** argv);
int cli_report(int argc, char** argv);
int cli_json(int argc, char** argv);
int cli_check(int argc, char** argv);
int cli_list(int argc, char** argv);
int cli_convert(int argc, char** argv);
int cli_measure(int argc, char** argv);
int cli_script(int argc, char** argv);
int cli_compare(int argc, char** argv);
int cli_library(int argc, char** argv);
