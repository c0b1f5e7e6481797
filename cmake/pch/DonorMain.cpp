// The program that builds a precompiled header for the executables to reuse.
int main()
{
    return 0;
}
