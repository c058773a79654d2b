// How the window tells the operator what a file operation came to: a failure in an error box
// captioned as the reader or writer asks (the program's name when it names nothing), and what an
// operation that worked still has to say (a warning box, a status-bar line).
#pragma once

class Result;
struct ExchangeNotice;

// Shows a failed `r` in a message box with the Error icon; nothing for a success.
void show_result(const Result& r);
// Shows the notice's warning in a message box with the Warning icon and its status line in the
// status bar; nothing for empty parts.
void show_notice(const ExchangeNotice& n);
