// The framework's collection classes: arrays, lists and maps.
#pragma once

#include "platform/base/CArray.h"
#include "platform/base/CList.h"
#include "platform/base/CMap.h"
#include "platform/base/Position.h"
