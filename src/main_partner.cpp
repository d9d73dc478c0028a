#include "app/bootstrap.h"
#include "config/flavor.h"

// The partner (white-label) build.
int main(int argc, char *argv[])
{
    FlavorConfig::flavor = AppFlavor::partner;
    return app::run(argc, argv);
}
