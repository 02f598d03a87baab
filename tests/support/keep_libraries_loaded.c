/* Preloaded into the programs of a sanitizer build's test run: dlclose
   does nothing, so a library stays mapped until the process ends.

   The X display's GL driver is loaded when SDL opens a window and
   unloaded when SDL closes the display. The driver keeps a few blocks of
   its own for the life of the process, referenced only from its data;
   once it is unmapped the leak checker finds them unreferenced and cannot
   even name the module that allocated them, so no suppression can match.
   Kept mapped, the blocks stay referenced and every frame keeps its
   module's name for tests/lsan.supp. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
