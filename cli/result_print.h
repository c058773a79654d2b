// What a reader or writer came to, on stderr, in the lines the command line has always printed for
// the program's message boxes.
#pragma once

class Result;
struct ExchangeNotice;

// A failed `r` as "caption: message", or as result_text when it names no caption; nothing for a
// success.
void print_result(const Result& r);
// A notice's warning as "caption: warning" and its status line alone; nothing for empty parts.
void print_notice(const ExchangeNotice& n);
