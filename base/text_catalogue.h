// The texts the program shows, by stable key, in the interface language. Russian texts are built
// in and complete; the texts of another language come from its language file (lines "&Key Text")
// and any key it lacks shows its Russian text.
#pragma once

#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

enum class Language { Russian, English };

// The interface language of this process (Russian until set).
Language text_language();
// Switches the language; texts already on screen keep theirs until they are built again.
void text_language_set(Language language);

// "en" is English; anything else (the stored value "ru" included) is Russian.
Language language_from_code(std::string_view code);
// The stored code of a language: "ru" or "en".
std::string_view language_code(Language language);
// The language of a first start, from the locale variables as the C library ranks them: the first
// non-empty of LC_ALL, LC_MESSAGES, LANG decides; "ru..." is Russian, anything else (or none) English.
Language language_from_locale(const char* lc_all, const char* lc_messages, const char* lang);
// language_from_locale on this process's environment.
Language language_from_environment();

// The text of `key` (UTF-8) in the current language: the loaded translation when there is one,
// else the built-in Russian text; "" for an unknown key.
std::string_view text(std::string_view key);
// text(key) with %1 ... %9 replaced by `args` in turn (a number past the arguments gives nothing).
// Only the arguments' text is put in, so a pattern from an edited language file reads nothing else.
std::string text_filled(std::string_view key, std::initializer_list<std::string> args);
// The loaded translation of `key` in the current language; "" in Russian or when it has none.
// Besides the catalogue's keys, a translation may give "Value.KEY": the caption of the value row
// with that stable key, whose Russian caption the value catalogue keeps.
std::string_view text_translation(std::string_view key);
// text() as UTF-16; the view stays valid as long as the process.
std::u16string_view text16(std::string_view key);
// The built-in Russian text of `key`, "" when unknown.
std::string_view text_russian(std::string_view key);
// Every key of the catalogue, in catalogue order.
std::vector<std::string_view> text_keys();

// Replaces the loaded translation with the "&Key Text" lines of a language file's text (already
// UTF-8). In a text, "\n" stands for a line break; "#" starts a comment; trailing spaces are cut.
// Keys neither the catalogue nor a value row's form ("Value.KEY") are ignored. Returns the number of texts taken.
int text_catalogue_load(std::string_view utf8_text);
// Forgets the loaded translation: every key shows its Russian text.
void text_catalogue_clear();
// The keys the loaded translation does not give, in catalogue order.
std::vector<std::string_view> text_keys_untranslated();

// Whether a language file states that it is UTF-8: a comment line "; encoding: UTF-8" (any case,
// spaces around the words ignored). Without it a language file is code page 1251.
bool language_file_is_utf8(std::string_view file_text);
