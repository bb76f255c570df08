#pragma once

#include <QStringView>
#include <optional>
#include <utility>

// Numbers and conditions as pack files write them.
namespace PackNumber {

// "0x1F", "31", "-3", "-0x3"; nothing for anything else or a value beyond 64 bits.
std::optional<qint64> parse(QStringView text);

// "(field & 0x13) == 0x12" with `subject` "field": the mask and the value, both 32-bit.
std::optional<std::pair<quint32, quint32>> parseCondition(QStringView text, QStringView subject);

} // namespace PackNumber
