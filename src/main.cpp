/*
 * Hands the command line to ph::app::run and exits with its result.
 */
#include "app/Application.h"

int main(int argc, char **argv)
{
    return ph::app::run(argc, argv);
}
