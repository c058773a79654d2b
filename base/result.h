// What an operation on a file, an instrument or a script came to: success, or an error with a
// code, the text the operator reads, the caption of the box that shows it, and where the fault
// was found. Readers, writers, driver results and scripts return it and never show it: the window
// puts it in a message box, the command line on stderr with its exit code.
#pragma once

#include <string>
#include <utility>

enum class ResultCode {
    Ok,
    CannotOpen,      // the file or device could not be opened or read
    CannotWrite,     // the file could not be written; the old one is left as it was
    Syntax,          // the input breaks its format's rules
    NothingRead,     // the input holds nothing the program can take
    NothingToWrite,  // nothing chosen that the format can hold
    OutOfMemory,
    Refused,         // a limit or a rule of the program says no
    Device,          // the instrument or its driver reported a fault
    Script,          // a script stopped with an error
    Cancelled,       // the operator stopped it
};

// Where a fault was found: the file (or device, or script), and a line or an element when known.
struct ResultPlace {
    std::string source;
    long line = 0;        // 1-based; 0 when the fault has no line
    std::string element;  // an XML element, a key, a field; empty when none
};

class [[nodiscard]] Result {
public:
    Result() = default;  // success
    static Result success() { return {}; }
    static Result failure(ResultCode code, std::string message, ResultPlace where = {}, std::string caption = {})
    {
        Result r;
        r.code_ = code == ResultCode::Ok ? ResultCode::Refused : code;
        r.message_ = std::move(message);
        r.where_ = std::move(where);
        r.caption_ = std::move(caption);
        return r;
    }

    bool ok() const { return code_ == ResultCode::Ok; }
    explicit operator bool() const { return ok(); }
    ResultCode code() const { return code_; }
    // The text for the operator, as the program's messages word it.
    const std::string& message() const { return message_; }
    // The caption of the message box that shows it; empty: the program's name.
    const std::string& caption() const { return caption_; }
    const ResultPlace& where() const { return where_; }

private:
    ResultCode code_ = ResultCode::Ok;
    std::string message_;
    ResultPlace where_;
    std::string caption_;
};

// "source: line 12: message" (the parts known), for a log line or stderr.
std::string result_text(const Result& r);
