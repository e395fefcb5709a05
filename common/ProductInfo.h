#pragma once

#include "common/ProductVersion.h"

inline constexpr const char* productName = "Tarnowick";
inline constexpr const char* makerName = "Kestrune";

/** Folder of the maker's files under the per-user application-data folder. */
inline constexpr const char* makerDataFolderName = "Kestrune Data";
