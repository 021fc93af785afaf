/*
 * Checks that a MaterialTable holds one material per name, whether made on demand or added by
 * hand. A resolver is a callable over a shared table, so what it creates can be found through the
 * table as well.
 */
#include "platform/render/MaterialTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(MaterialTableTest, OneSharedMaterialPerNameAndResolversShareTheTable) {
    auto table = std::make_shared<engine::MaterialTable>();
    auto resolve = engine::MaterialTable::Resolver(table);
    engine::MaterialPtr wall = resolve("Wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetShader().Name(), "Standard");
    EXPECT_EQ(resolve("Wall"), wall);
    EXPECT_EQ(table->Find("Wall"), wall);
    // Find only looks: the name list below still holds just Wall.
    EXPECT_EQ(table->Find("Ground"), nullptr);
    EXPECT_EQ(table->Names(), std::vector<std::string>{"Wall"});
}

TEST(MaterialTableTest, AddedMaterialsKeepTheirShaderAndNamesAreUnique) {
    engine::MaterialTable table;
    auto grassShader = std::make_shared<const engine::Shader>(
        "Grass", std::vector<engine::ShaderProperty>{engine::ShaderProperty::Float("_Bend")});
    auto grass = std::make_shared<engine::Material>("Grass", grassShader);
    table.Add(grass);
    // An added material is returned as it is, with its own shader, instead of a new one being
    // made.
    EXPECT_EQ(table.GetOrCreate("Grass"), grass);
    EXPECT_THROW(table.Add(std::make_shared<engine::Material>("Grass", grassShader)),
                 std::invalid_argument);
    EXPECT_THROW(table.Add(nullptr), std::invalid_argument);
    // Neither rejected Add changed the table.
    EXPECT_EQ(table.Count(), 1);
}

}  // namespace
