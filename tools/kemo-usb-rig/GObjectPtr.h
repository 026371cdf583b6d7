// SPDX-License-Identifier: MIT
#pragma once

// Owning pointers for GLib objects: a reference released with g_object_unref, a string with
// g_free.

#include <glib-object.h>

#include <memory>

namespace kemo::rig {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GString = std::unique_ptr<gchar, GFree>;

}  // namespace kemo::rig
