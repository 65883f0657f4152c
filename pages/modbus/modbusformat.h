#pragma once
// How the panel-meter pages show what they read: the number format with its
// leading blanks kept, the energy and the accumulated time, and the texts of
// the coded registers.

#include "pages/modbus/modbustexts.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace modbusformat {

// "%7.3f" below 10 (negative values too), "%7.2f" below 1000, thousands with
// "%6.2fK" below a million, millions with "%6.2fM" beyond.
QString Number(double v);
// "%7.2f" from 10 on, else "%7.3f": no K or M.
QString Energy(double v);
// Minutes as hours:minutes:seconds followed by "s", the seconds rounded.
QString Minutes(double v);

// Register 0x1F52: 300 * 2^n for n up to 7, 57600, 115200, else "error".
QString BaudText(int code);
// The old protocol's block: the baud as a float code 0 to 4 (9600, 19200,
// 1200, 2400, 4800); nothing for any other value. Its value 7 of km2101:
// 300 * 2^n below 5, 57600 for 8, 115200 for 9, else "error".
std::optional<QString> BlockBaudText(double code);
QString OldBaudText(std::uint32_t code);
// Register 0x1F50 of the single-phase meters: 20A, 75A, 500A.
QString ShuntText(int code);
// Register 0x1F50 of the three-phase meters.
QString LineSystemText(int code);
// Register 0x1F53.
QString PermitText(int code);
// Register 0x1F80 through one of the tables; a code the table lacks is shown
// as the number it is, so a stale text never stands for a new reading.
QString LimitText(std::span<const modbustext::LimitObject> table, std::uint32_t code);

}  // namespace modbusformat
