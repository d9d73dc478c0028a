#include "app/bootstrap.h"

// The main product: the flavor stays global.
int main(int argc, char *argv[])
{
    return app::run(argc, argv);
}
