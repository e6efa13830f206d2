"""The tests' helpers: one driver that runs PIXMORA.COM and VBEDUMP.COM on DOSBox, QEMU and Bochs
and checks what they leave behind against the host program, the tables of its cases, and the
other checks written in Python. Run a module as `python3 -m harness.NAME` with tests/ and
scripts/image/ on PYTHONPATH (the ctest registration sets it)."""
