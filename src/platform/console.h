#pragma once
// The terminal's arguments and standard streams as UTF-8 text, whatever the
// console's code page. On Windows the arguments come from the UTF-16 command
// line and a console is read and written in UTF-16; elsewhere the bytes pass
// as they are.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nerio::platform {

// The program's arguments after its name, as UTF-8. On Windows `argv` (in the
// ANSI code page, where a character outside it is already lost) is ignored.
std::vector<std::string> arguments_utf8(int argc, char** argv);

// Sets up the standard streams before any use. On Windows, std::cout and
// std::cerr then take UTF-8: a console receives it as UTF-16, a file or a pipe
// as UTF-8 with CR LF line ends; standard input is read in binary mode, so a
// Ctrl+Z byte in piped data does not end it. Does nothing elsewhere.
void preparer_console();

// For a window program (the Windows GUI subsystem, which gets no console):
// when started from a console and its output is not redirected, its standard
// output and error go to that console; otherwise they stay where they are,
// nowhere visible. Call before preparer_console. Does nothing elsewhere.
void rattacher_console_parente();

// True when standard input is an interactive terminal (a console).
bool entree_interactive();

// Reads one line of standard input, without its line end (LF or CR LF), as
// UTF-8; false at the end of input. From a Windows console the line is read
// in UTF-16; from a pipe or a file, a line that is not valid UTF-8 is read in
// the console's input code page (else the ANSI code page), the encoding
// Windows programs such as cmd write to a pipe.
// A line longer than `max_octets` bytes is not kept: TropLongue comes back as
// soon as it passes them, and the next read starts after its end.
enum class Lecture { Ligne, TropLongue, Fin };
Lecture lire_ligne(std::string& ligne, std::size_t max_octets);

// The keys that end typed input: "Ctrl+D" or, on Windows, "Ctrl+Z puis Entrée".
std::string_view touches_fin_de_saisie();

}  // namespace nerio::platform
