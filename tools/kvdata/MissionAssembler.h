#pragma once
// The mission assembler: turns a mission source (data/missions/*.kvs) into the byte code the
// game's mission interpreter runs.
//
// A source holds one statement per line; ';' starts a comment outside a text.
//   mission <number> <letter>        the file's number (0..65535) and letter, once, first
//   registers <name> <name> ...      names the registers in order (r0, r1 ... also work)
//   <label>:                         a jump target: the next statement
//   <opcode> <operand> ...           a statement (MissionOpcodeNames() lists the opcodes)
// Operands follow the opcode's layout: a register by name, a byte or a 32-bit literal as a
// number, a jump target by label, a text in double quotes (\n, \" and \\ escape). A text
// operand may be followed by more quoted texts: they are stored one after another, each with
// its terminator (a letter's title, body and answers). In a text, {name} writes the register's
// number as one byte and {#n} the byte n (1..255), for the letter escapes ("%t{town}").
//
// The set-up comes first: register literals ("set") and then one of the stop forms "waituntil",
// "wait", "repeat" or "end". Every text lies inside the statement area, every jump names a
// statement of the table and every register is below the register count; anything else fails
// with the file and the line.
#include <cstdint>
#include <string>
#include <vector>

#include "SourceError.h"

struct AssembledMission {
    uint16_t number = 0;
    char letter = 0;
    uint16_t registers = 0;
    uint32_t statements = 0;
    std::vector<uint8_t> bytes;
    // The game-folder name, e.g. "missions/000001_t.kvm".
    std::string FileName() const;
};

// The opcode of a name; -1 when there is none.
int MissionOpcodeByName(const std::string& name);
// The name of every opcode, for the documentation and the tests.
std::vector<std::pair<std::string, int>> MissionOpcodeNames();

// Assembles one source; warnings (a start too close to be scheduled) are appended.
bool AssembleMission(const std::string& shown, const std::string& text, AssembledMission& out,
                     SourceError& error, std::vector<std::string>* warnings = nullptr);
