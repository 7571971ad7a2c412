/*
 * Pins the default host port, search port and search address of a fresh NetSettings.
 */
#include <gtest/gtest.h>

#include "platform/Net.h"

using namespace kvplat;

TEST(NetSettings, DefaultsArePortsOfTheLanGameAndTheBroadcastAddress) {
    NetSettings s;
    EXPECT_EQ(s.hostPort, 18576);
    EXPECT_EQ(s.searchPort, 18577);
    EXPECT_EQ(s.searchAddress, "255.255.255.255");
}
