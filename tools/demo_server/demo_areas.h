#pragma once

class DemoServer;

// Adds the routes of every area of the client, as listed in demo_areas.cpp.
void registerDemoAreas(DemoServer &server);
