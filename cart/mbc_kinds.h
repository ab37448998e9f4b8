// The read and write routines of each controller kind, gathered by SelectMbcRoutines.
#pragma once
#include <cstdint>

uint8_t MbcNoneRead(uint16_t address);
void MbcNoneWrite(uint16_t address, uint8_t value);
uint8_t Mbc1Read(uint16_t address);
void Mbc1Write(uint16_t address, uint8_t value);
uint8_t Mbc2Read(uint16_t address);
void Mbc2Write(uint16_t address, uint8_t value);
uint8_t Mbc3Read(uint16_t address);
void Mbc3Write(uint16_t address, uint8_t value);
uint8_t Mbc5Read(uint16_t address);
void Mbc5Write(uint16_t address, uint8_t value);
