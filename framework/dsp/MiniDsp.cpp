/*
 * Power state is forwarded to the level sensor, coefficient lists are split into single updates,
 * and array helpers pair each allocation with its matching release.
 */
#include "MiniDsp.h"

#include <cstring>

MiniDsp::MiniDsp(unsigned long infoSize)
  : mActive(true), mInfo(nullptr), mInfoSize(infoSize)
{
  // No targets are wired yet, so this only zeroes the sensor's counts and states.
  mSensor.Reset();
}

MiniDsp::~MiniDsp() {}

bool MiniDsp::init() { return true; }

void MiniDsp::free() {}

void MiniDsp::suspend() { mSensor.Suspend(); }

void MiniDsp::resume() { mSensor.Resume(); }

void MiniDsp::SetCoefficients(unsigned long count, Coefficient* list)
{
  for (unsigned long k = 0; k < count; ++k) SetCoefficient(list[k].id, list[k].value);
}

void MiniDsp::SetActive(bool active)
{
  if (active)
    resume();
  else
    suspend();
  // The flag changes only after the kernel's resume or suspend steps have run.
  mActive = active;
}

float* MiniDsp::allocFloats(unsigned long n) { return new float[n](); }

unsigned char* MiniDsp::allocBytes(unsigned long n) { return new unsigned char[n]; }

void MiniDsp::freeFloats(float* p) { delete[] p; }

// Casts back to the type allocBytes used, so delete[] matches its new[].
void MiniDsp::freeBytes(void* p) { delete[] static_cast<unsigned char*>(p); }

void MiniDsp::clearFloats(float* p, unsigned long n)
{
  if (p && n) std::memset(p, 0, n * sizeof(float));
}

void MiniDsp::clearBytes(unsigned char* p, unsigned long n)
{
  if (p && n) std::memset(p, 0, n);
}
