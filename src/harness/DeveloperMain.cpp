#include "app/Application.h"
#include "harness/DeveloperLaunch.h"

// parleyhound-developer: the application with the developer harnesses.
int main(int argc, char **argv)
{
    return ph::app::run(argc, argv, &ph::harness::developerHooks());
}
