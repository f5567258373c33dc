// The FIT reader: activity and course files of watches and bike computers
// (the binary Flexible and Interoperable Data Transfer format).
//
// Every record message with a position becomes a way point of one track:
// position (semicircles), timestamp (also from compressed-timestamp
// headers), altitude or enhanced altitude, heart rate, cadence, power and
// temperature. Other messages, and developer fields, are skipped by the
// sizes their definitions give. Header and file CRCs are checked; chained
// files (several FIT files in one) are read one after the other. Every read
// is bounds-checked: a damaged file gives a message and never more than
// the points read before the damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "TrackReadResult.h"

// True when the bytes begin with a FIT file header.
bool LooksLikeFit(const uint8_t* data, size_t size);

TrackReadResult ReadFitBuffer(const uint8_t* data, size_t size);

// The FIT CRC-16 of the bytes, continuing from `crc`.
uint16_t FitCrc16(const uint8_t* data, size_t size, uint16_t crc = 0);
