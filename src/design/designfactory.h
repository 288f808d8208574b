#pragma once

#include <cstdint>
#include <memory>

class CDesignObject;
class CLayer;

// The object that stands for the code at pos, unlinked; nullptr for a byte no object stands for.
// A setting code gives a Draw Tools object holding that setting.
std::unique_ptr<CDesignObject> CreateDesignObject(std::uint8_t code, CLayer* layer, int pos);
