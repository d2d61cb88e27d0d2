// The one list of built-in controls holds together: each descriptor gives its windows the kind its
// line names, and no two controls share a class name or a dialog template atom.
#include "server/window_manager/controls/builtin_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace device::server {
namespace {

TEST(BuiltinControls, EachDescriptorHasTheKindOfItsLineAndItsOwnClassAndAtom) {
    struct Entry {
        const char* name;
        protocol::WindowKind kind;
        const ControlDescriptor* control;
    };
    const Entry entries[] = {
#define DEVICE_CONTROL_ENTRY(kind, descriptor)                                                     \
    {#descriptor, protocol::WindowKind::kind, &descriptor},
        DEVICE_BUILTIN_CONTROLS(DEVICE_CONTROL_ENTRY)
#undef DEVICE_CONTROL_ENTRY
    };
    ASSERT_EQ(std::size(entries), builtin_controls.size());
    std::set<std::u16string_view> classes;
    std::set<std::uint16_t> atoms;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.control->kind, entry.kind);
        EXPECT_TRUE(classes.insert(entry.control->class_name).second) << "its class name";
        if (entry.control->atom != 0) {
            EXPECT_TRUE(atoms.insert(entry.control->atom).second) << "its atom";
        }
    }
}

} // namespace
} // namespace device::server
