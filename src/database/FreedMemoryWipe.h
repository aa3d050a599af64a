#pragma once

// While one lives (on any thread), memory the process frees is overwritten at once (glibc's
// M_PERTURB). The drivers make copies of the password while they sign on (the connection string
// converted and parsed, the options handed to the client library) and free them without clearing
// them; so do they as they close a connection. Their copies that live as long as the connection
// stay theirs. Costs a fill of every block freed meanwhile, so it is held only around those steps.
class FreedMemoryWipe
{
public:
    FreedMemoryWipe();
    ~FreedMemoryWipe();
    FreedMemoryWipe(const FreedMemoryWipe &) = delete;
    FreedMemoryWipe &operator=(const FreedMemoryWipe &) = delete;

    // Overwrites the stack below the caller's frame, where the calls it made (a sign-on's deep
    // driver frames) left copies in their local buffers.
    static void wipeStackBelow();
};
