// The table of SMART attribute names, written in each catalogue as a list
// of IDs and names and stored packed: for each attribute its ID, the
// name's length and its characters, an ID of 0 after the last. The list
// itself is only read by the compiler.
#pragma once
#include <stdint.h>

#include "common/text.h"

struct AttributeName {
  uint8_t id;
  Message name;
};

template <unsigned N>
struct PackedAttributeNames {
  uint8_t bytes[N];
};

template <unsigned Count>
constexpr unsigned PackedSize(const AttributeName (&names)[Count]) {
  unsigned size = 1;
  for (const AttributeName& n : names) size += 2u + n.name.length;
  return size;
}

template <unsigned N, unsigned Count>
constexpr PackedAttributeNames<N> PackAttributeNames(const AttributeName (&names)[Count]) {
  PackedAttributeNames<N> packed{};
  unsigned at = 0;
  for (const AttributeName& n : names) {
    packed.bytes[at++] = n.id;
    packed.bytes[at++] = n.name.length;
    for (unsigned k = 0; k < n.name.length; ++k) packed.bytes[at++] = static_cast<uint8_t>(n.name.bytes[k]);
  }
  packed.bytes[at] = 0;
  return packed;
}
