// Builds FIT files in memory for tests, benchmarks and fuzz seeds: a header
// of 12 or 14 bytes, definition and data messages (also with compressed
// timestamp headers and developer fields), little- or big-endian, and the
// CRCs the protocol asks for.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "FitReader.h"

class FitFileBuilder {
 public:
  struct Field {
    uint8_t number;
    uint8_t size;
    uint8_t baseType;
  };

  // Field numbers and types of the record message (global number 20).
  static constexpr uint8_t kTimestamp = 253;
  static std::vector<Field> recordFields() {
    return {{253, 4, 0x86}, {0, 4, 0x85}, {1, 4, 0x85}, {2, 2, 0x84}, {3, 1, 0x02},
            {4, 1, 0x02},   {7, 2, 0x84}, {13, 1, 0x01}, {78, 4, 0x86}};
  }
  // Seconds of the FIT epoch (1989-12-31T00:00:00Z) for a Unix time.
  static uint32_t fitTime(long unixSeconds) { return static_cast<uint32_t>(unixSeconds - 631065600L); }
  static uint32_t semicircles(double degrees) {
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(degrees * 2147483648.0 / 180.0)));
  }
  static uint32_t altitude(double meters) { return static_cast<uint32_t>(std::lround((meters + 500) * 5)); }

  explicit FitFileBuilder(int headerSize = 14, bool bigEndian = false)
      : mHeaderSize(headerSize), mBigEndian(bigEndian) {}

  // A definition message for `local` (0..15).
  void define(int local, uint16_t global, const std::vector<Field>& fields,
              const std::vector<Field>& developerFields = {}) {
    mRecords.push_back(static_cast<uint8_t>(0x40 | (developerFields.empty() ? 0 : 0x20) | local));
    mRecords.push_back(0);
    mRecords.push_back(mBigEndian ? 1 : 0);
    put(global, 2);
    mRecords.push_back(static_cast<uint8_t>(fields.size()));
    for (const Field& f : fields) {
      mRecords.push_back(f.number);
      mRecords.push_back(f.size);
      mRecords.push_back(f.baseType);
    }
    if (!developerFields.empty()) {
      mRecords.push_back(static_cast<uint8_t>(developerFields.size()));
      for (const Field& f : developerFields) {
        mRecords.push_back(f.number);
        mRecords.push_back(f.size);
        mRecords.push_back(f.baseType);
      }
    }
    mDefinitions[local & 15] = fields;
  }

  // A data message with one value per defined field (written in the
  // field's size), then the raw developer bytes.
  void data(int local, const std::vector<uint64_t>& values, const std::vector<uint8_t>& developer = {}) {
    mRecords.push_back(static_cast<uint8_t>(local & 15));
    putValues(local, values, developer);
  }

  // A data message behind a compressed timestamp header (local 0..3, the
  // low five bits of the time).
  void compressed(int local, int timeOffset, const std::vector<uint64_t>& values) {
    mRecords.push_back(static_cast<uint8_t>(0x80 | ((local & 3) << 5) | (timeOffset & 0x1F)));
    putValues(local, values, {});
  }

  // A record of position, time and height (the standard record fields;
  // the others invalid).
  std::vector<uint64_t> record(long unixSeconds, double latitude, double longitude,
                               double meters, int heartRate = 0xFF, int cadence = 0xFF,
                               int power = 0xFFFF, int temperature = 0x7F) const {
    return {fitTime(unixSeconds), semicircles(latitude), semicircles(longitude), altitude(meters),
            static_cast<uint64_t>(heartRate), static_cast<uint64_t>(cadence),
            static_cast<uint64_t>(power), static_cast<uint64_t>(static_cast<uint8_t>(temperature)),
            0xFFFFFFFFu};
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(mHeaderSize));
    out.push_back(0x10);
    out.push_back(0x5C);  // profile version 21.08
    out.push_back(0x08);
    const uint32_t size = static_cast<uint32_t>(mRecords.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    out.insert(out.end(), {'.', 'F', 'I', 'T'});
    if (mHeaderSize == 14) {
      const uint16_t crc = FitCrc16(out.data(), 12);
      out.push_back(static_cast<uint8_t>(crc & 0xFF));
      out.push_back(static_cast<uint8_t>(crc >> 8));
    }
    out.insert(out.end(), mRecords.begin(), mRecords.end());
    const uint16_t crc = FitCrc16(out.data(), out.size());
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
  }

 private:
  void put(uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      const size_t shift = mBigEndian ? (size - 1 - i) : i;
      mRecords.push_back(static_cast<uint8_t>(value >> (8 * shift)));
    }
  }
  void putValues(int local, const std::vector<uint64_t>& values, const std::vector<uint8_t>& developer) {
    const std::vector<Field>& fields = mDefinitions[local & 15];
    for (size_t i = 0; i < fields.size(); ++i) put(i < values.size() ? values[i] : 0, fields[i].size);
    mRecords.insert(mRecords.end(), developer.begin(), developer.end());
  }

  int mHeaderSize;
  bool mBigEndian;
  std::vector<uint8_t> mRecords;
  std::vector<Field> mDefinitions[16];
};
