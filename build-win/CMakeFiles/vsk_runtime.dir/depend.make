# Empty dependencies file for vsk_runtime.
# This may be replaced when dependencies are built.
