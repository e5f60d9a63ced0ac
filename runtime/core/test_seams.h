// The runtime's test seams: function pointers that every real run leaves null (the real
// services) and that tests point at stand-ins of their own.
#pragma once
#include <cstdint>

// The disc reader's raw sectors: when set, disc_read_sector asks it for sector `lsn` (2,352
// bytes into `raw`) instead of reading the image, so that a test's scripted disc needs no
// image file. Null in every real run.
extern void (*disc_sector_source)(uint32_t lsn, uint8_t* raw);
